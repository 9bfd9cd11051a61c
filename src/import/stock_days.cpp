#include "import/stock_days.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "actions/derived_fields.h"
#include "base/atomic_file.h"
#include "store/absent_values.h"
#include "store/security_code.h"

namespace hf {
namespace fs = std::filesystem;

std::int64_t sortAndDropRepeatedDates(std::vector<SourceBar>& bars) {
    auto byDate = [](const SourceBar& a, const SourceBar& b) { return a.date < b.date; };
    if (!std::is_sorted(bars.begin(), bars.end(), byDate))
        std::stable_sort(bars.begin(), bars.end(),
                         [](const SourceBar& a, const SourceBar& b) { return a.date < b.date; });
    const auto end =
        std::unique(bars.begin(), bars.end(), [](const SourceBar& a, const SourceBar& b) { return a.date == b.date; });
    const auto dropped = static_cast<std::int64_t>(bars.end() - end);
    bars.erase(end, bars.end());
    return dropped;
}

Result<StockDayRecord> storedDayOf(const SourceBar& bar, std::vector<ValueAtLimit>* atLimit) {
    struct Field {
        const char* name;
        std::int64_t value;
        std::int32_t* target;
    };
    StockDayRecord d;
    d.Date = bar.date;
    const Field fields[] = {{"开盘价", bar.open, &d.Open},     {"最高价", bar.high, &d.High},
                            {"最低价", bar.low, &d.Low},       {"收盘价", bar.close, &d.Close},
                            {"成交额", bar.amount, &d.Amount}, {"成交量", bar.volume, &d.Volume}};
    for (const Field& f : fields) {
        if (f.value < 0)
            return hf::refused(std::to_string(bar.date) + " 的" + f.name + "超出存储范围（" + std::to_string(f.value) +
                               "）");
        if (f.value > kLongLimit) {
            *f.target = kLongLimit;
            if (atLimit) atLimit->push_back({bar.date, f.name, f.value});
            continue;
        }
        *f.target = static_cast<std::int32_t>(f.value);
    }
    return d;
}

std::string atLimitText(const std::string& code, const ValueAtLimit& v) {
    return code + " " + std::to_string(v.date) + " 的" + v.field + " " + std::to_string(v.value) +
           " 超出存储范围，按上限 " + std::to_string(kLongLimit) + " 存入";
}

Result<StockDays> StockDays::open(const fs::path& path, const SignalFormula* signal) {
    StockDays s;
    s.m_path = path;
    s.m_signal = signal;
    auto file = DayFile::open(path, RecordFile::Access::ReadWrite);
    if (!file) {
        if (file.error().kind != Error::Kind::NotFound) return file.error();
        return s;  // no day file yet: created at the first write
    }
    s.m_count = file->count();
    // The derivation looks back 29 days; a signal formula as far as its flag depends on (with
    // the adjustment's margin, in case the stock has events), or over the whole history.
    const auto reach = signal ? signalReach(*signal, true) : std::optional<std::size_t>(0);
    const std::int64_t back = reach ? static_cast<std::int64_t>(std::max(kLongestWindow - 1, *reach)) : s.m_count;
    const std::int64_t take = std::min(s.m_count, back);
    if (take > 0) {
        auto tail = file->readRange(s.m_count - take + 1, take);
        if (!tail) return tail.error();
        s.m_tail = std::move(*tail);
        s.m_span.newest = s.m_tail.back().Date;
    }
    s.m_span.count = s.m_count;
    s.m_file.emplace(std::move(*file));
    return s;
}

namespace {

// Notes a source's pre-close of a day that is not the close before it.
void notePreClose(std::vector<PreCloseDifference>& out, std::int32_t date, std::int32_t previousClose,
                  std::optional<float> preClose) {
    if (!preClose || previousClose <= 0) return;
    const double previous = previousClose / 1000.0;
    if (*preClose == static_cast<float>(previous)) return;
    // The source's decimal price, to the thousandth prices are stored in, without the Single's noise.
    out.push_back({date, previous, std::round(static_cast<double>(*preClose) * 1000.0) / 1000.0});
}

}  // namespace

Result<MergeCounts> StockDays::merge(std::span<const StockDayRecord> days,
                                     std::span<const std::optional<float>> refPrices,
                                     const StockEventContext& context) {
    if (days.empty()) return MergeCounts{};
    // A file stored before reversal counts existed gets them worked out once, over its whole
    // history, with the first new days it receives.
    const bool countsMissing = m_tail.size() >= 10 && isAbsent(m_tail.back(), &StockDayRecord::ReversalCount);
    if (days.front().Date > m_span.newest && !countsMissing) return appendLater(days, refPrices, context);
    return rewriteMerged(days, refPrices, context, countsMissing);
}

Result<MergeCounts> StockDays::appendLater(std::span<const StockDayRecord> days,
                                           std::span<const std::optional<float>> refPrices,
                                           const StockEventContext& context) {
    DayDeriver deriver(context, m_count - static_cast<std::int64_t>(m_tail.size()));
    for (StockDayRecord d : m_tail)
        deriver.take(d, storedReference(d, deriver.previousClose()), DayDeriver::Fields::None);
    // One buffer for the encoded days of every stock: no fresh pages for each file.
    thread_local std::vector<std::byte> encoded;
    encoded.resize(days.size() * StockDayRecord::kSize);
    MergeCounts counts;
    std::vector<StockDayRecord> all;  // the stored tail and the new days, for the signal formula
    if (m_signal) all = m_tail;
    for (std::size_t i = 0; i < days.size(); ++i) {
        StockDayRecord day = days[i];
        notePreClose(counts.preCloseDifferences, day.Date, deriver.previousClose(), refPrices[i]);
        deriver.take(day, refPrices[i], DayDeriver::Fields::All);
        if (m_signal) all.push_back(day);
        day.encode(std::span<std::byte, StockDayRecord::kSize>(encoded.data() + i * StockDayRecord::kSize,
                                                               StockDayRecord::kSize));
    }
    if (m_signal) {
        flagSignals(m_signal, all, m_tail.size(), context.events, priceDecimals(context.market, context.code));
        for (std::size_t i = 0; i < days.size(); ++i)
            all[m_tail.size() + i].encode(std::span<std::byte, StockDayRecord::kSize>(
                encoded.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    }
    if (!m_file) {
        auto created = DayFile::open(m_path, RecordFile::Access::CreateReadWrite);
        if (!created) return created.error();
        m_file.emplace(std::move(*created));
        m_count = m_file->count();
    } else {
        counts.extendedFrom = m_file->openedStamp();
    }
    // A failed write (a full disk) takes back whatever part of the new days reached the file.
    if (auto s = m_file->file().appendRecords(encoded); !s) return s.error();
    const auto n = static_cast<std::int64_t>(days.size());
    m_count += n;
    counts.stored = counts.derived = n;
    return counts;
}

Result<MergeCounts> StockDays::rewriteMerged(std::span<const StockDayRecord> days,
                                             std::span<const std::optional<float>> refPrices,
                                             const StockEventContext& context, bool recountAll) {
    auto storedDays = m_file->readRange(1, m_count);
    if (!storedDays) return storedDays.error();
    const std::vector<StockDayRecord>& stored = *storedDays;

    struct Item {
        StockDayRecord day;
        bool isNew;
        std::optional<float> refPrice;  // new days: the source's; stored days: kept unless it was the previous close
    };
    std::vector<Item> merged;
    merged.reserve(stored.size() + days.size());
    MergeCounts counts;
    std::size_t s = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        while (s < stored.size() && stored[s].Date < days[i].Date) {
            merged.push_back({stored[s], false, std::nullopt});
            ++s;
        }
        if (s < stored.size() && stored[s].Date == days[i].Date) {
            ++counts.duplicates;
            continue;
        }
        merged.push_back({days[i], true, refPrices[i]});
        if (days[i].Date < m_span.newest) counts.insertedDates.push_back(days[i].Date);
        ++counts.stored;
    }
    for (; s < stored.size(); ++s) merged.push_back({stored[s], false, std::nullopt});
    if (counts.stored == 0) return counts;

    // A stored reference price that is not the close before it came from the source or an
    // event (an ex-rights price) and stays; otherwise it follows the new previous day.
    std::int32_t previousStoredClose = 0;
    for (Item& item : merged) {
        if (item.isNew) continue;
        item.refPrice = storedReference(item.day, previousStoredClose);
        previousStoredClose = item.day.Close;
    }

    DayDeriver deriver(context, 0);
    std::size_t sinceNew = kLongestWindow;  // days since the last new day
    bool recount = recountAll;              // reversal counts carry on from the first new day
    std::vector<StockDayRecord> out;
    out.reserve(merged.size());
    std::optional<std::size_t> firstNew;
    for (Item& item : merged) {
        if (item.isNew && !firstNew) firstNew = out.size();
        notePreClose(counts.preCloseDifferences, item.day.Date, deriver.previousClose(), item.refPrice);
        sinceNew = item.isNew ? 0 : sinceNew + 1;
        recount = recount || item.isNew;
        const bool derive = sinceNew < kLongestWindow;
        deriver.take(item.day, item.refPrice,
                     derive    ? DayDeriver::Fields::All
                     : recount ? DayDeriver::Fields::Crossing
                               : DayDeriver::Fields::None);
        if (derive) ++counts.derived;
        out.push_back(item.day);
    }
    if (m_signal)
        flagSignals(m_signal, out, recountAll ? 0 : firstNew.value_or(out.size()), context.events,
                    priceDecimals(context.market, context.code));
    if (auto w = writeFileAtomically(m_path, encodeDays(out), false); !w) return w.error();
    m_count = static_cast<std::int64_t>(out.size());
    return counts;
}

Result<std::int64_t> rederiveForEvents(const fs::path& dayFile, const StockEventContext& context,
                                       std::span<const std::int32_t> eventDates, const SignalFormula* signal) {
    auto file = DayFile::open(dayFile, RecordFile::Access::ReadOnly);
    if (!file) {
        if (file.error().kind == Error::Kind::NotFound) return std::int64_t{0};
        return file.error();
    }
    auto read = file->readRange(1, file->count());
    if (!read) return read.error();
    std::vector<StockDayRecord>& days = *read;
    const std::vector<std::byte> before = encodeDays(days);

    std::vector<std::int32_t> dates(eventDates.begin(), eventDates.end());
    std::sort(dates.begin(), dates.end());
    auto nextDate = dates.begin();
    DayDeriver deriver(context, 0);
    std::size_t sinceEvent = kLongestWindow;
    bool recount = false;  // crossings carry on from the first day an event touches
    std::int64_t derived = 0;
    std::int32_t previousDate = 0;
    for (std::size_t i = 0; i < days.size(); ++i) {
        StockDayRecord& day = days[i];
        bool touched = false;
        for (; nextDate != dates.end() && *nextDate <= day.Date; ++nextDate)
            if (i > 0 && *nextDate > previousDate) touched = true;
        sinceEvent = touched ? 0 : sinceEvent + 1;
        recount = recount || touched;
        const bool derive = sinceEvent < kLongestWindow;
        const auto ref = storedReference(day, deriver.previousClose());
        previousDate = day.Date;
        if (!derive) {
            deriver.take(day, ref, recount ? DayDeriver::Fields::Crossing : DayDeriver::Fields::None);
            continue;
        }
        // An event changes the ex-rights day's reference price and change, the price levels of
        // the days after it and the crossings of their closes; the rest stays as stored.
        const StockDayRecord stored = day;
        deriver.take(day, ref, DayDeriver::Fields::All);
        day.VolumeRatio = stored.VolumeRatio;
        if (sinceEvent > 0) {
            day.RefPrice = stored.RefPrice;
            day.ChangeRate = stored.ChangeRate;
        }
        ++derived;
    }
    // The levels a fixed-condition formula reads and the basis an expression sees have changed.
    if (signal) flagSignals(signal, days, 0, context.events, priceDecimals(context.market, context.code));
    auto after = encodeDays(days);
    if (after == before) return derived;
    if (auto w = writeFileAtomically(dayFile, after, false); !w) return w.error();
    return derived;
}

}  // namespace hf
