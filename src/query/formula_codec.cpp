#include "query/formula_codec.h"

#include <algorithm>
#include <cmath>

#include "base/gbk.h"
#include "query/formula_controls.h"

namespace hf {
namespace {

// The button of a pair that ends selected when the record's choices are set in element order.
int selectedOf(const FormulaRecord& record, int a, int b) {
    const int later = std::max(a, b), earlier = std::min(a, b);
    if (record.Choices[static_cast<std::size_t>(later)] != 0) return later;
    if (record.Choices[static_cast<std::size_t>(earlier)] != 0) return earlier;
    return kNoControl;
}

std::string operandOf(const FormulaRecord& record, int combo) {
    return combo == kNoControl ? std::string() : record.operandStored(static_cast<std::size_t>(combo));
}

void putChoice(FormulaRecord& record, int button, bool selected) {
    record.Choices[static_cast<std::size_t>(button)] = selected ? -1 : 0;
}

}  // namespace

Formula formulaFromRecord(const FormulaRecord& record) {
    Formula f;
    for (const ConditionSpec& spec : conditionSpecs()) {
        Condition& c = f[spec.id];
        c.on = record.Switches[static_cast<std::size_t>(spec.check)] != 0;
        const int picked = selectedOf(record, spec.greater, spec.less);
        c.compare = picked == spec.greater ? Compare::Greater : picked == spec.less ? Compare::Less : Compare::None;
        c.left = operandOf(record, spec.leftCombo);
        c.right = operandOf(record, spec.rightCombo);
        if (spec.numberBox != kNoControl) c.number = record.Numbers[static_cast<std::size_t>(spec.numberBox)];
    }
    for (const GroupSpec& spec : groupSpecs()) {
        CountingGroup& g = f[spec.id];
        g.dayCount = record.Numbers[static_cast<std::size_t>(spec.dayCountBox)];
        const int picked = selectedOf(record, spec.total, spec.consecutive);
        g.mode = picked == spec.total ? CountMode::Total
                 : picked == spec.consecutive ? CountMode::Consecutive
                                              : CountMode::None;
    }
    const int spare = selectedOf(record, kSpareOptions[0], kSpareOptions[1]);
    f.spare = spare == kSpareOptions[0] ? SparePick::First : spare == kSpareOptions[1] ? SparePick::Second : SparePick::None;
    f.searchWindow = windowForStoredFormula(f);
    return f;
}

void fillRecord(FormulaRecord& working, const Formula& f, std::string_view name, std::string_view listText) {
    for (const ConditionSpec& spec : conditionSpecs()) {
        const Condition& c = f[spec.id];
        working.Switches[static_cast<std::size_t>(spec.check)] = c.on ? -1 : 0;
        putChoice(working, spec.greater, c.compare == Compare::Greater);
        putChoice(working, spec.less, c.compare == Compare::Less);
        if (spec.leftCombo != kNoControl) working.setOperand(static_cast<std::size_t>(spec.leftCombo), c.left);
        if (spec.rightCombo != kNoControl) working.setOperand(static_cast<std::size_t>(spec.rightCombo), c.right);
        if (spec.numberBox != kNoControl) working.Numbers[static_cast<std::size_t>(spec.numberBox)] = c.number;
    }
    for (const GroupSpec& spec : groupSpecs()) {
        const CountingGroup& g = f[spec.id];
        working.Numbers[static_cast<std::size_t>(spec.dayCountBox)] = g.dayCount;
        putChoice(working, spec.total, g.mode == CountMode::Total);
        putChoice(working, spec.consecutive, g.mode == CountMode::Consecutive);
    }
    putChoice(working, kSpareOptions[0], f.spare == SparePick::First);
    putChoice(working, kSpareOptions[1], f.spare == SparePick::Second);
    working.setOperand(kFormulaListCombo, listText);
    working.setName(trimBlanks(name));
}

double windowForStoredFormula(const Formula& f) {
    double m = 1;
    for (const CountingGroup& g : f.groups) m = std::max(m, std::floor(g.dayCount));
    return std::min(m, 1e15);
}

}  // namespace hf
