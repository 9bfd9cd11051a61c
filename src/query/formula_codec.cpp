/*
 * Moves a formula between the editor's Formula and the element arrays of a FormulaRecord, taking
 * every element number from the condition and group tables. formulaFromRecord reads a stored
 * record. fillRecord writes into an existing working record and touches only the elements the
 * tables name, plus the window, list and name fields, so every other element keeps its bytes.
 * windowForStoredFormula gives the window for a record whose window element holds 0 or less.
 */
#include "query/formula_codec.h"

#include <algorithm>
#include <cmath>

#include "base/gbk.h"
#include "base/trim.h"
#include "query/formula_controls.h"

namespace hf {
namespace {

// The button of a pair that ends selected when the record's choices are set in element order.
int selectedOf(const FormulaRecord& record, int a, int b) {
    // Checking the later element first makes a pair marked twice read as its higher-numbered
    // button: Focus1 (大于 8, 小于 9) reads as 小于, while Focus2 (大于 11, 小于 10) reads as 大于.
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

// The window in whole days as the record keeps it; 0 (not kept) for a window below one day.
std::int16_t keptWindow(double window) {
    // The negated test also sends NaN to 0; otherwise the whole days are cut at the int16 maximum,
    // so 3.7 gives 3 and 40000 gives 32767.
    if (!(window >= 1)) return 0;
    return static_cast<std::int16_t>(std::min(std::floor(window), 32767.0));
}

}  // namespace

Formula formulaFromRecord(const FormulaRecord& record) {
    Formula f;
    for (const ConditionControls& entry : conditionTable()) {
        Condition& c = f[entry.id];
        c.on = record.Switches[static_cast<std::size_t>(entry.check)] != 0;
        const int picked = selectedOf(record, entry.greater, entry.less);
        c.compare = picked == entry.greater ? Compare::Greater : picked == entry.less ? Compare::Less : Compare::None;
        c.left = operandOf(record, entry.leftCombo);
        c.right = operandOf(record, entry.rightCombo);
        if (entry.numberBox != kNoControl) c.number = record.Numbers[static_cast<std::size_t>(entry.numberBox)];
    }
    for (const GroupControls& entry : groupTable()) {
        CountingGroup& g = f[entry.id];
        g.dayCount = record.Numbers[static_cast<std::size_t>(entry.dayCountBox)];
        const int picked = selectedOf(record, entry.total, entry.consecutive);
        g.mode = picked == entry.total         ? CountMode::Total
                 : picked == entry.consecutive ? CountMode::Consecutive
                                               : CountMode::None;
    }
    const int spare = selectedOf(record, kSpareOptions[0], kSpareOptions[1]);
    f.spare = spare == kSpareOptions[0]   ? SparePick::First
              : spare == kSpareOptions[1] ? SparePick::Second
                                          : SparePick::None;
    // This must come after the group loop, because the recomputed window reads the day counts just
    // set; a kept 12 is used as is, while 0 or -5 falls back to the day counts.
    const std::int16_t kept = record.Switches[kWindowSwitch];
    f.searchWindow = kept > 0 ? kept : windowForStoredFormula(f);
    return f;
}

void fillRecord(FormulaRecord& working, const Formula& f, std::string_view name, std::string_view listText) {
    for (const ConditionControls& entry : conditionTable()) {
        const Condition& c = f[entry.id];
        working.Switches[static_cast<std::size_t>(entry.check)] = c.on ? -1 : 0;
        // Both buttons are written, so Compare::None clears the pair and a rewritten pair never
        // carries two marks.
        putChoice(working, entry.greater, c.compare == Compare::Greater);
        putChoice(working, entry.less, c.compare == Compare::Less);
        if (entry.leftCombo != kNoControl) working.setOperand(static_cast<std::size_t>(entry.leftCombo), c.left);
        if (entry.rightCombo != kNoControl) working.setOperand(static_cast<std::size_t>(entry.rightCombo), c.right);
        if (entry.numberBox != kNoControl) working.Numbers[static_cast<std::size_t>(entry.numberBox)] = c.number;
    }
    for (const GroupControls& entry : groupTable()) {
        const CountingGroup& g = f[entry.id];
        working.Numbers[static_cast<std::size_t>(entry.dayCountBox)] = g.dayCount;
        putChoice(working, entry.total, g.mode == CountMode::Total);
        putChoice(working, entry.consecutive, g.mode == CountMode::Consecutive);
    }
    putChoice(working, kSpareOptions[0], f.spare == SparePick::First);
    putChoice(working, kSpareOptions[1], f.spare == SparePick::Second);
    // A window below one day, or NaN, is stored as 0, so the next load recomputes it from the day
    // counts.
    working.Switches[kWindowSwitch] = keptWindow(f.searchWindow);
    working.setOperand(kFormulaListCombo, listText);
    working.setName(trimBlanks(name));
}

double windowForStoredFormula(const Formula& f) {
    double m = 1;
    // Day counts 3.5, 10 and 0 give 10; counts of zero or less leave the result at 1, and a NaN
    // count leaves m unchanged because std::max keeps its first argument when m < NaN is false.
    for (const CountingGroup& g : f.groups) m = std::max(m, std::floor(g.dayCount));
    return std::min(m, 1e15);
}

}  // namespace hf
