/*
 * Decides whether a day's Single field holds a value by first treating NaN as absent, then
 * applying the zero-based rule a table gives that field. Fields with no table entry are absent
 * only as NaN. presentValue wraps the same test into an optional.
 */
#include "store/absent_values.h"

#include <cmath>

namespace hf {
namespace {

using Field = float StockDayRecord::*;
using D = StockDayRecord;

enum class Rule { Price, Change, Ed, VolumeRatio, Count };

struct FieldRule {
    Field field;
    Rule rule;
    Field base = nullptr;  // the field an Ed value is worked out from
};

// Only the fields listed here get a zero-based test, so a record field without an entry is absent
// only when it is NaN. Each Ed entry names the FocusPrice of its own window as its base.
constexpr FieldRule kRules[] = {
    {&D::RefPrice, Rule::Price},
    {&D::ChangeRate, Rule::Change},
    {&D::VolumeRatio, Rule::VolumeRatio},
    {&D::HighPrice3, Rule::Price},
    {&D::FocusPrice3, Rule::Price},
    {&D::LowPrice3, Rule::Price},
    {&D::HighPrice6, Rule::Price},
    {&D::FocusPrice6, Rule::Price},
    {&D::LowPrice6, Rule::Price},
    {&D::HighPrice10, Rule::Price},
    {&D::FocusPrice10, Rule::Price},
    {&D::LowPrice10, Rule::Price},
    {&D::HighPrice20, Rule::Price},
    {&D::FocusPrice20, Rule::Price},
    {&D::LowPrice20, Rule::Price},
    {&D::HighPrice30, Rule::Price},
    {&D::FocusPrice30, Rule::Price},
    {&D::LowPrice30, Rule::Price},
    {&D::Ed3, Rule::Ed, &D::FocusPrice3},
    {&D::Ed6, Rule::Ed, &D::FocusPrice6},
    {&D::Ed10, Rule::Ed, &D::FocusPrice10},
    {&D::Ed20, Rule::Ed, &D::FocusPrice20},
    {&D::Ed30, Rule::Ed, &D::FocusPrice30},
    {&D::ReversalCount, Rule::Count},
};

// !(v > 0) holds for 0, for negatives and for NaN, since every comparison with NaN is false.
bool priceAbsent(float v) { return !(v > 0); }  // NaN included

}  // namespace

bool isAbsent(const StockDayRecord& day, Field field) {
    const float v = day.*field;
    if (std::isnan(v)) return true;
    for (const FieldRule& r : kRules) {
        if (r.field != field) continue;
        switch (r.rule) {
            case Rule::Price:
            case Rule::Count:
                return priceAbsent(v);
            // ChangeRate is judged by RefPrice alone, so a change of 0 on a day with a known
            // reference price counts as a real value.
            case Rule::Change:
                return priceAbsent(day.RefPrice);
            case Rule::Ed:
                return priceAbsent(day.*r.base);
            // A ratio of 0 is absent only on a day that traded: Volume 1200 with ratio 0 is
            // absent, while Volume 0 with ratio 0 is present.
            case Rule::VolumeRatio:
                return v == 0 && day.Volume > 0;
        }
    }
    return false;
}

std::optional<float> presentValue(const StockDayRecord& day, Field field) {
    if (isAbsent(day, field)) return std::nullopt;
    return day.*field;
}

}  // namespace hf
