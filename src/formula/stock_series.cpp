/*
 * Turns a stock's day records into the columns formulas read: prices in yuan, volume in lots,
 * amount in yuan, and NaN for absent values. StockSeries reads decoded records and can check
 * presence against the unadjusted records too. StoredDaysSeries reads the raw stored bytes: it
 * takes the price, volume, amount and date columns straight out of each record. Only when a
 * derived field is asked for does it decode every record once and hand them to StockSeries.
 * formulaDays picks plain copies or forward-adjusted days before either source is built.
 */
#include "formula/stock_series.h"

#include <cmath>
#include <cstddef>

#include "actions/ex_rights.h"
#include "base/le.h"
#include "store/absent_values.h"

namespace hf {
namespace {

// The stored Single behind a derived field; nullptr for the fields that are no Single.
float StockDayRecord::*storedField(InputField field) {
    // Only the derived fields stored as float members have an entry. Prices, volume, amount and
    // date fall to the default, and that nullptr is what makes fieldPresent treat them as always
    // present.
    switch (field) {
        case InputField::RefPrice:
            return &StockDayRecord::RefPrice;
        case InputField::ChangeRate:
            return &StockDayRecord::ChangeRate;
        case InputField::VolumeRatio:
            return &StockDayRecord::VolumeRatio;
        case InputField::HighPrice3:
            return &StockDayRecord::HighPrice3;
        case InputField::FocusPrice3:
            return &StockDayRecord::FocusPrice3;
        case InputField::LowPrice3:
            return &StockDayRecord::LowPrice3;
        case InputField::HighPrice6:
            return &StockDayRecord::HighPrice6;
        case InputField::FocusPrice6:
            return &StockDayRecord::FocusPrice6;
        case InputField::LowPrice6:
            return &StockDayRecord::LowPrice6;
        case InputField::HighPrice10:
            return &StockDayRecord::HighPrice10;
        case InputField::FocusPrice10:
            return &StockDayRecord::FocusPrice10;
        case InputField::LowPrice10:
            return &StockDayRecord::LowPrice10;
        case InputField::HighPrice20:
            return &StockDayRecord::HighPrice20;
        case InputField::FocusPrice20:
            return &StockDayRecord::FocusPrice20;
        case InputField::LowPrice20:
            return &StockDayRecord::LowPrice20;
        case InputField::HighPrice30:
            return &StockDayRecord::HighPrice30;
        case InputField::FocusPrice30:
            return &StockDayRecord::FocusPrice30;
        case InputField::LowPrice30:
            return &StockDayRecord::LowPrice30;
        case InputField::Ed3:
            return &StockDayRecord::Ed3;
        case InputField::Ed6:
            return &StockDayRecord::Ed6;
        case InputField::Ed10:
            return &StockDayRecord::Ed10;
        case InputField::Ed20:
            return &StockDayRecord::Ed20;
        case InputField::Ed30:
            return &StockDayRecord::Ed30;
        default:
            return nullptr;
    }
}

double dayValue(InputField field, const StockDayRecord& d) {
    // Stored prices are integer thousandths, so a Close of 12345 reads as 12.345, and Amount is
    // multiplied by 1000. StockSeries::field and StoredDaysSeries::field repeat these conversions,
    // and the three must agree.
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
            // This dereferences the member pointer from storedField, so it may be reached only
            // with a field that storedField maps.
            return static_cast<double>(d.*storedField(field));
    }
}

}  // namespace

bool fieldPresent(InputField field, const StockDayRecord& day) {
    // A null member pointer means the field is no stored Single and is never absent; otherwise the
    // store's absent rule for that member decides.
    const auto stored = storedField(field);
    return !stored || !isAbsent(day, stored);
}

namespace {

// A field every day has (prices, volume, amount, date): one conversion for the whole column.
template <typename Value>
Series everyDay(std::span<const StockDayRecord> days, Value value) {
    Series out(days.size());
    for (std::size_t i = 0; i < days.size(); ++i) {
        const double v = value(days[i]);
        out[i] = std::isfinite(v) ? v : kNoValue;
    }
    return out;
}

}  // namespace

Series StockSeries::field(InputField field) const {
    // The seven always-present fields skip the per-day presence checks; every other field falls
    // through to the loop below.
    switch (field) {
        case InputField::Close:
            return everyDay(m_days, [](const StockDayRecord& d) { return d.Close / 1000.0; });
        case InputField::Open:
            return everyDay(m_days, [](const StockDayRecord& d) { return d.Open / 1000.0; });
        case InputField::High:
            return everyDay(m_days, [](const StockDayRecord& d) { return d.High / 1000.0; });
        case InputField::Low:
            return everyDay(m_days, [](const StockDayRecord& d) { return d.Low / 1000.0; });
        case InputField::Volume:
            return everyDay(m_days, [](const StockDayRecord& d) { return static_cast<double>(d.Volume); });
        case InputField::Amount:
            return everyDay(m_days, [](const StockDayRecord& d) { return d.Amount * 1000.0; });
        case InputField::Date:
            return everyDay(m_days, [](const StockDayRecord& d) { return static_cast<double>(d.Date); });
        default:
            break;
    }
    Series out(m_days.size());
    // The reference price and change of an ex-rights day are the adjustment's own, known once
    // its event is; the other derived fields are absent where the store has none.
    const bool storedDecides = field != InputField::RefPrice && field != InputField::ChangeRate;
    for (std::size_t i = 0; i < m_days.size(); ++i) {
        const double v = dayValue(field, m_days[i]);
        // A derived level must be present both in m_days and in m_stored at the same index, so
        // m_stored must be at least as long as m_days. When no stored span was given, m_stored is
        // m_days and the second check repeats the first. RefPrice and ChangeRate are judged on
        // m_days alone.
        const bool present = fieldPresent(field, m_days[i]) && (!storedDecides || fieldPresent(field, m_stored[i]));
        out[i] = present && std::isfinite(v) ? v : kNoValue;
    }
    return out;
}

// Only whole records are counted; trailing bytes short of StockDayRecord::kSize are ignored.
// m_decoded stays empty until a derived field is read.
StoredDaysSeries::StoredDaysSeries(std::span<const std::byte> records)
    : m_records(records), m_days(records.size() / StockDayRecord::kSize) {}

namespace {

// A Long column of stored records at offset, each value converted by value.
template <typename Value>
Series storedColumn(std::span<const std::byte> records, std::size_t days, std::size_t offset, Value value) {
    Series out(days);
    // offset comes from offsetof on the in-memory StockDayRecord. These columns therefore read
    // correctly only while each field sits at that same byte offset in a stored record. p then
    // steps one whole record per day.
    const std::byte* p = records.data() + offset;
    for (std::size_t i = 0; i < days; ++i, p += StockDayRecord::kSize) {
        const double v = value(le::getI32(p));
        out[i] = std::isfinite(v) ? v : kNoValue;
    }
    return out;
}

}  // namespace

Series StoredDaysSeries::field(InputField field) const {
    const auto thousandths = [](std::int32_t v) { return v / 1000.0; };
    switch (field) {
        case InputField::Close:
            return storedColumn(m_records, m_days, offsetof(StockDayRecord, Close), thousandths);
        case InputField::Open:
            return storedColumn(m_records, m_days, offsetof(StockDayRecord, Open), thousandths);
        case InputField::High:
            return storedColumn(m_records, m_days, offsetof(StockDayRecord, High), thousandths);
        case InputField::Low:
            return storedColumn(m_records, m_days, offsetof(StockDayRecord, Low), thousandths);
        case InputField::Volume:
            return storedColumn(m_records, m_days, offsetof(StockDayRecord, Volume),
                                [](std::int32_t v) { return static_cast<double>(v); });
        case InputField::Amount:
            return storedColumn(m_records, m_days, offsetof(StockDayRecord, Amount),
                                [](std::int32_t v) { return v * 1000.0; });
        case InputField::Date:
            return storedColumn(m_records, m_days, offsetof(StockDayRecord, Date),
                                [](std::int32_t v) { return static_cast<double>(v); });
        default:
            break;
    }
    // m_decoded is built on the first derived-field request and reused while its size matches
    // m_days. With zero days the sizes already match and nothing is decoded.
    if (m_decoded.size() != m_days) {
        m_decoded.resize(m_days);
        for (std::size_t i = 0; i < m_days; ++i)
            m_decoded[i] = StockDayRecord::decode(std::span<const std::byte, StockDayRecord::kSize>(
                m_records.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    }
    // StockSeries gets the decoded days alone, so its stored span is those same days and presence
    // is judged on the unadjusted records themselves.
    return StockSeries(m_decoded).field(field);
}

std::vector<StockDayRecord> formulaDays(std::span<const StockDayRecord> stored, std::span<const ExRightsEvent> events,
                                        int priceDecimals) {
    // Either way the caller receives its own vector, so the days outlive the spans they came from.
    if (events.empty()) return {stored.begin(), stored.end()};
    return forwardAdjusted(stored, events, priceDecimals);
}

}  // namespace hf
