#include "chart/day_panel.h"

#include <cstdlib>

#include "base/numbers.h"

namespace hf {

std::string fixedOfSingle(float value, int places) {
    const std::string decimal = shortestText(value);
    return FormatFixed(std::strtod(decimal.c_str(), nullptr), places);
}

std::string percentText(float changeRate) { return fixedOfSingle(changeRate) + "%"; }

namespace {
// A stored Long at its limit stands for that much or more.
std::string atLeast(std::int32_t stored, std::string text) { return atLongLimit(stored) ? "≥" + text : text; }
}  // namespace

PanelTexts dayPanelTexts(const StockDayRecord& d, int priceDecimals) {
    const int p = priceDecimals;
    PanelTexts t;
    t[0] = std::to_string(d.Date);
    t[1] = atLeast(d.Open, FormatFixed(d.Open / 1000.0, p));
    t[2] = atLeast(d.High, FormatFixed(d.High / 1000.0, p));
    t[3] = atLeast(d.Low, FormatFixed(d.Low / 1000.0, p));
    t[4] = atLeast(d.Close, FormatFixed(d.Close / 1000.0, p));
    t[5] = atLeast(d.Volume, FormatFixed(static_cast<double>(d.Volume)));
    t[6] = fixedOfSingle(d.RefPrice, p);
    t[7] = percentText(d.ChangeRate);
    t[8] = fixedOfSingle(d.ReversalCount);
    const float levels[] = {d.HighPrice3,   d.FocusPrice3, d.LowPrice3,    d.HighPrice6,   d.FocusPrice6,
                            d.LowPrice6,    d.HighPrice10, d.FocusPrice10, d.LowPrice10,   d.HighPrice20,
                            d.FocusPrice20, d.LowPrice20,  d.HighPrice30,  d.FocusPrice30, d.LowPrice30};
    for (int i = 0; i < 15; ++i) t[static_cast<size_t>(9 + i)] = fixedOfSingle(levels[i], p);
    const float eds[] = {d.Ed3, d.Ed6, d.Ed10, d.Ed20, d.Ed30};
    for (int i = 0; i < 5; ++i) t[static_cast<size_t>(24 + i)] = fixedOfSingle(eds[i]);
    t[29] = fixedOfSingle(d.VolumeRatio);
    t[30] = d.Volume <= 0 ? std::string("0") : FormatFixed(static_cast<double>(d.Amount) / d.Volume * 10.0, p);
    if (d.Volume > 0 && atLongLimit(d.Amount) && !atLongLimit(d.Volume))
        t[30] = "≥" + t[30];  // the amount is a lower bound
    return t;
}

PanelTexts designPanelTexts() {
    PanelTexts t;
    t.fill("12345");
    t[0] = "12345678";
    return t;
}

}  // namespace hf
