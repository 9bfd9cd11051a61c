/*
 * Formats one day record into the 31 label texts of the day panel. Prices are stored as integers
 * in thousandths and shown with the price decimals. Derived float fields are rounded from their
 * shortest decimal text. A field without a value shows kAbsentText, and a stored integer at its
 * limit gets kAtLimitMark in front.
 */
#include "chart/day_panel.h"

#include <cstdlib>

#include "actions/derived_fields.h"
#include "base/numbers.h"
#include "store/absent_values.h"

namespace hf {

std::string fixedOfSingle(float value, int places) {
    // The float's shortest decimal text is re-read as a double and rounded. The float's exact
    // binary value, widened to double, is not used.
    const std::string decimal = shortestText(value);
    return FormatFixed(std::strtod(decimal.c_str(), nullptr), places);
}

std::string percentText(float changeRate) { return fixedOfSingle(changeRate) + "%"; }

std::string dayPanelNotice(const StockDayRecord& day) {
    return isSuspectedExRightsDay(day) ? kSuspectedExRightsNotice : std::string();
}

namespace {
using Field = float StockDayRecord::*;
using D = StockDayRecord;

// A derived field with places decimals, or "—" where it has no value.
std::string fieldText(const StockDayRecord& d, Field field, int places = 2) {
    const auto v = presentValue(d, field);
    return v ? fixedOfSingle(*v, places) : std::string(kAbsentText);
}

// A stored Long at its limit stands for that much or more.
std::string atLeast(std::int32_t stored, std::string text) { return atLongLimit(stored) ? kAtLimitMark + text : text; }

}  // namespace

PanelTexts dayPanelTexts(const StockDayRecord& d, int priceDecimals) {
    const int p = priceDecimals;
    PanelTexts t;
    t[0] = std::to_string(d.Date);
    // Open 10520 with p 2 gives "10.52", or the limit mark before it when the stored value is at
    // its limit.
    t[1] = atLeast(d.Open, FormatFixed(d.Open / 1000.0, p));
    t[2] = atLeast(d.High, FormatFixed(d.High / 1000.0, p));
    t[3] = atLeast(d.Low, FormatFixed(d.Low / 1000.0, p));
    t[4] = atLeast(d.Close, FormatFixed(d.Close / 1000.0, p));
    t[5] = atLeast(d.Volume, FormatFixed(static_cast<double>(d.Volume)));
    t[6] = fieldText(d, &D::RefPrice, p);
    const auto change = presentValue(d, &D::ChangeRate);
    t[7] = change ? percentText(*change) : std::string(kAbsentText);
    t[8] = fieldText(d, &D::ReversalCount);
    const Field levels[] = {&D::HighPrice3,   &D::FocusPrice3, &D::LowPrice3,    &D::HighPrice6,   &D::FocusPrice6,
                            &D::LowPrice6,    &D::HighPrice10, &D::FocusPrice10, &D::LowPrice10,   &D::HighPrice20,
                            &D::FocusPrice20, &D::LowPrice20,  &D::HighPrice30,  &D::FocusPrice30, &D::LowPrice30};
    // Indices 9 to 23 hold the high, focus and low of the 3, 6, 10, 20 and 30 levels in that
    // order. Indices 24 to 28 hold the Ed fields with the default two places, and 29 the volume
    // ratio.
    for (int i = 0; i < 15; ++i) t[static_cast<size_t>(9 + i)] = fieldText(d, levels[i], p);
    const Field eds[] = {&D::Ed3, &D::Ed6, &D::Ed10, &D::Ed20, &D::Ed30};
    for (int i = 0; i < 5; ++i) t[static_cast<size_t>(24 + i)] = fieldText(d, eds[i]);
    t[29] = fieldText(d, &D::VolumeRatio);
    // The average price is Amount / Volume × 10: Amount 5000 with Volume 100 and p 2 gives
    // "500.00". It is marked only when the amount alone is at its limit, since the true average is
    // then at least this.
    t[30] = d.Volume <= 0 ? std::string("0") : FormatFixed(static_cast<double>(d.Amount) / d.Volume * 10.0, p);
    if (d.Volume > 0 && atLongLimit(d.Amount) && !atLongLimit(d.Volume))
        t[30] = kAtLimitMark + t[30];  // the amount is a lower bound
    return t;
}

PanelTexts designPanelTexts() {
    PanelTexts t;
    // Every label gets sample text, with eight digits for the date.
    t.fill("12345");
    t[0] = "12345678";
    return t;
}

}  // namespace hf
