#include "query/market_lists.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "store/absent_values.h"
#include "store/read_ahead.h"
#include "store/record_file.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

float StockDayRecord::*keyField(ListOrder order) {
    switch (order) {
        case ListOrder::ChangeRate:
            return &StockDayRecord::ChangeRate;
        case ListOrder::ReversalCount:
            return &StockDayRecord::ReversalCount;
        case ListOrder::VolumeRatio:
            return &StockDayRecord::VolumeRatio;
        case ListOrder::NameTable:
            break;
    }
    return nullptr;
}

}  // namespace

std::string_view sortKeyTitle(ListOrder order) {
    switch (order) {
        case ListOrder::ChangeRate:
            return "涨跌率";
        case ListOrder::ReversalCount:
            return "反转数";
        case ListOrder::VolumeRatio:
            return "量比";
        case ListOrder::NameTable:
            break;
    }
    return {};
}

namespace {

Result<std::vector<NameRecord>> namesOf(const Store& store, Market market) {
    if (!nameTableExists(store, market)) return std::vector<NameRecord>{};
    return readNameTable(store.nameTablePath(market));
}

}  // namespace

Result<std::optional<DayFile>> openDayFile(const Store& store, Market market, std::string_view code) {
    const auto path = store.dayFilePath(market, code);
    if (!path) return std::optional<DayFile>{};
    auto file = DayFile::open(*path, RecordFile::Access::ReadOnly);
    if (!file && file.error().kind == Error::Kind::NotFound) return std::optional<DayFile>{};
    if (!file) return file.error();
    return std::optional<DayFile>(std::move(*file));
}

bool nameTableExists(const Store& store, Market market) { return store.hasNameTable(market); }

std::vector<ResultRecord> orderLikeInsertion(std::span<const KeyedEntry> arrivals, SortDirection direction) {
    const bool descending = direction == SortDirection::Descending;
    // "a stays ahead of b" for keys that are numbers: a new entry stops behind the first entry
    // (from the end) that it compares <= to (descending), so ahead means strictly larger.
    auto ahead = [descending](float a, float b) { return descending ? a > b : a < b; };

    std::vector<std::size_t> numbers;  // arrival indexes of entries with a number key
    struct Nan {
        std::size_t index;
        bool hasBound;
        float bound;  // the extreme number key present when the NaN arrived
    };
    std::vector<Nan> nans;
    bool haveExtreme = false;
    float extreme = 0;
    for (std::size_t i = 0; i < arrivals.size(); ++i) {
        const float k = arrivals[i].key;
        if (std::isnan(k)) {
            nans.push_back({i, haveExtreme, extreme});
            continue;
        }
        numbers.push_back(i);
        if (!haveExtreme || ahead(k, extreme)) {
            extreme = k;
            haveExtreme = true;
        }
    }
    std::stable_sort(numbers.begin(), numbers.end(),
                     [&](std::size_t a, std::size_t b) { return ahead(arrivals[a].key, arrivals[b].key); });

    // A NaN entry went to the front when it arrived; afterwards only entries that compare
    // strictly ahead of the extreme key of that moment were inserted in front of it. So it
    // stands just before the first number entry that is not ahead of that bound, or behind all
    // number entries when none was present. NaN entries sharing a gap stand newest first.
    std::vector<std::size_t> gapOf(nans.size());
    for (std::size_t n = 0; n < nans.size(); ++n) {
        if (!nans[n].hasBound) {
            gapOf[n] = numbers.size();
            continue;
        }
        const float bound = nans[n].bound;
        gapOf[n] = static_cast<std::size_t>(
            std::partition_point(numbers.begin(), numbers.end(),
                                 [&](std::size_t i) { return ahead(arrivals[i].key, bound); }) -
            numbers.begin());
    }
    std::vector<ResultRecord> out;
    out.reserve(arrivals.size());
    // Later NaNs have gaps at or before earlier ones: walking the NaNs newest first visits the
    // gaps in ascending order.
    std::size_t nanCursor = nans.size();
    for (std::size_t g = 0; g <= numbers.size(); ++g) {
        while (nanCursor > 0 && gapOf[nanCursor - 1] == g) {
            --nanCursor;
            out.push_back(arrivals[nans[nanCursor].index].record);
        }
        if (g < numbers.size()) out.push_back(arrivals[numbers[g]].record);
    }
    return out;
}

Result<std::vector<ResultRecord>> buildMarketList(const Store& store, Market market, ListOrder order,
                                                  const PerStock& perStock) {
    auto names = namesOf(store, market);
    if (!names) return names.error();
    std::vector<ResultRecord> records;
    if (order == ListOrder::NameTable) {
        records.reserve(names->size());
        for (const NameRecord& name : *names) {
            if (perStock) perStock();
            records.push_back(ResultRecord::fromName(market, name, 0));
        }
        return records;
    }
    std::vector<KeyedEntry> arrivals;
    arrivals.reserve(names->size());
    std::vector<ResultRecord> absentKeys;  // listed last, in name table order
    readAheadNewestRecords(store, market, *names, 1);
    for (const NameRecord& name : *names) {
        if (perStock) perStock();
        auto file = openDayFile(store, market, name.codeBytes());
        if (!file) return file.error();
        if (!*file) continue;
        auto latest = (*file)->latest();
        if (!latest) return latest.error();
        if (!*latest) continue;
        const auto key = presentValue(**latest, keyField(order));
        if (!key)
            absentKeys.push_back(ResultRecord::fromName(market, name, kAbsentSortKey));
        else
            arrivals.push_back({ResultRecord::fromName(market, name, static_cast<double>(*key)), *key});
    }
    auto sorted = orderLikeInsertion(
        arrivals, order == ListOrder::ReversalCount ? SortDirection::Ascending : SortDirection::Descending);
    sorted.insert(sorted.end(), absentKeys.begin(), absentKeys.end());
    return sorted;
}

bool isSignalDay(const StockDayRecord& day) { return day.SignalCode > 0 || day.SignalFlag > 0; }

std::int64_t signalWindowFirst(std::int64_t n) { return n > 100 ? n - 100 : 1; }

Result<std::vector<ResultRecord>> buildSignalList(const Store& store, Market market, const PerStock& perStock) {
    auto names = namesOf(store, market);
    if (!names) return names.error();
    std::vector<ResultRecord> records;
    readAheadNewestRecords(store, market, *names, 101);
    for (const NameRecord& name : *names) {
        if (perStock) perStock();
        auto file = openDayFile(store, market, name.codeBytes());
        if (!file) return file.error();
        if (!*file) continue;
        const std::int64_t n = (*file)->count();
        if (n <= 0) continue;
        const std::int64_t first = signalWindowFirst(n);
        auto window = (*file)->readRange(first, n - first + 1);
        if (!window) return window.error();
        if (std::any_of(window->begin(), window->end(), isSignalDay))
            records.push_back(ResultRecord::fromName(market, name, 0));
    }
    return records;
}

Status writeResultListOf(const Store& store, std::span<const ResultRecord> records) {
    return writeResultList(store.appFilePath(kResultListFileName), records);
}

}  // namespace hf
