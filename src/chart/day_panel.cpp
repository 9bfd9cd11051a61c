#include "chart/day_panel.h"

#include <cmath>
#include <cstdlib>

#include "base/numbers.h"
#include "import/derived_fields.h"

namespace hf {

std::string fixedOfSingle(float value) {
    if (std::isnan(value)) return "—";
    const std::string decimal = shortestText(value);
    return FormatFixed(std::strtod(decimal.c_str(), nullptr));
}

std::string percentText(float changeRate) {
    return std::isnan(changeRate) ? fixedOfSingle(changeRate) : fixedOfSingle(changeRate) + "%";
}

std::string dayPanelNotice(const StockDayRecord& day) {
    return isSuspectedExRightsDay(day) ? kSuspectedExRightsNotice : std::string();
}

PanelTexts dayPanelTexts(const StockDayRecord& d) {
    PanelTexts t;
    t[0] = std::to_string(d.Date);
    t[1] = FormatFixed(d.Open / 1000.0);
    t[2] = FormatFixed(d.High / 1000.0);
    t[3] = FormatFixed(d.Low / 1000.0);
    t[4] = FormatFixed(d.Close / 1000.0);
    t[5] = FormatFixed(static_cast<double>(d.Volume));
    t[6] = fixedOfSingle(d.RefPrice);
    t[7] = percentText(d.ChangeRate);
    t[8] = fixedOfSingle(d.ReversalCount);
    const float levels[] = {d.HighPrice3,   d.FocusPrice3, d.LowPrice3,    d.HighPrice6,   d.FocusPrice6,
                            d.LowPrice6,    d.HighPrice10, d.FocusPrice10, d.LowPrice10,   d.HighPrice20,
                            d.FocusPrice20, d.LowPrice20,  d.HighPrice30,  d.FocusPrice30, d.LowPrice30};
    for (int i = 0; i < 15; ++i) t[static_cast<size_t>(9 + i)] = fixedOfSingle(levels[i]);
    const float eds[] = {d.Ed3, d.Ed6, d.Ed10, d.Ed20, d.Ed30};
    for (int i = 0; i < 5; ++i) t[static_cast<size_t>(24 + i)] = fixedOfSingle(eds[i]);
    t[29] = fixedOfSingle(d.VolumeRatio);
    t[30] = d.Volume <= 0 ? std::string("0") : FormatFixed(static_cast<double>(d.Amount) / d.Volume * 10.0);
    return t;
}

PanelTexts designPanelTexts() {
    PanelTexts t;
    t.fill("12345");
    t[0] = "12345678";
    return t;
}

}  // namespace hf
