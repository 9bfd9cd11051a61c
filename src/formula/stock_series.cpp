#include "formula/stock_series.h"

#include <cmath>

#include "chart/ex_rights.h"

namespace hf {
namespace {

float storedValue(InputField field, const StockDayRecord& d) {
    switch (field) {
        case InputField::RefPrice:
            return d.RefPrice;
        case InputField::ChangeRate:
            return d.ChangeRate;
        case InputField::VolumeRatio:
            return d.VolumeRatio;
        case InputField::HighPrice3:
            return d.HighPrice3;
        case InputField::FocusPrice3:
            return d.FocusPrice3;
        case InputField::LowPrice3:
            return d.LowPrice3;
        case InputField::HighPrice6:
            return d.HighPrice6;
        case InputField::FocusPrice6:
            return d.FocusPrice6;
        case InputField::LowPrice6:
            return d.LowPrice6;
        case InputField::HighPrice10:
            return d.HighPrice10;
        case InputField::FocusPrice10:
            return d.FocusPrice10;
        case InputField::LowPrice10:
            return d.LowPrice10;
        case InputField::HighPrice20:
            return d.HighPrice20;
        case InputField::FocusPrice20:
            return d.FocusPrice20;
        case InputField::LowPrice20:
            return d.LowPrice20;
        case InputField::HighPrice30:
            return d.HighPrice30;
        case InputField::FocusPrice30:
            return d.FocusPrice30;
        case InputField::LowPrice30:
            return d.LowPrice30;
        case InputField::Ed3:
            return d.Ed3;
        case InputField::Ed6:
            return d.Ed6;
        case InputField::Ed10:
            return d.Ed10;
        case InputField::Ed20:
            return d.Ed20;
        case InputField::Ed30:
            return d.Ed30;
        default:
            return 0;
    }
}

double dayValue(InputField field, const StockDayRecord& d) {
    switch (field) {
        case InputField::Close:
            return d.Close / 1000.0;
        case InputField::Open:
            return d.Open / 1000.0;
        case InputField::High:
            return d.High / 1000.0;
        case InputField::Low:
            return d.Low / 1000.0;
        case InputField::Volume:
            return d.Volume;
        case InputField::Amount:
            return d.Amount * 1000.0;
        case InputField::Date:
            return d.Date;
        default:
            return static_cast<double>(storedValue(field, d));
    }
}

}  // namespace

bool storedFieldPresent(InputField field, std::size_t dayIndex, const StockDayRecord& day) {
    switch (field) {
        case InputField::Close:
        case InputField::Open:
        case InputField::High:
        case InputField::Low:
        case InputField::Volume:
        case InputField::Amount:
        case InputField::Date:
            return true;
        case InputField::RefPrice:
        case InputField::ChangeRate:
            return dayIndex >= 1 || day.RefPrice != 0;
        case InputField::VolumeRatio:
            return dayIndex >= 5;
        default:
            return dayIndex + 1 >= static_cast<std::size_t>(fieldWindow(field));
    }
}

Series StockSeries::field(InputField field) const {
    Series out(m_days.size());
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        const double v = dayValue(field, m_days[i]);
        out[i] = storedFieldPresent(field, m_first + i, m_days[i]) && std::isfinite(v) ? v : kNoValue;
    }
    return out;
}

std::vector<StockDayRecord> formulaDays(std::span<const StockDayRecord> stored, std::span<const ExRightsEvent> events) {
    if (events.empty()) return {stored.begin(), stored.end()};
    return forwardAdjusted(stored, events);
}

}  // namespace hf
