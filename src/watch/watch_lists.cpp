/*
 * Carries out the watch list operations on top of readWatchList and writeWatchList. Each change
 * reads the whole list, edits it in memory and rewrites the file; it writes nothing when nothing
 * changed. buildWatchResultList joins the list with each market's name table, read once per
 * market, and keeps the list's order.
 */
#include "watch/watch_lists.h"

#include <algorithm>
#include <map>

#include "base/gbk.h"
#include "store/record_file.h"

namespace hf {

Result<bool> addToWatchList(const Store& store, const WatchEntry& entry) {
    auto entries = readWatchList(store);
    if (!entries) return entries.error();
    // A duplicate returns false without writing.
    if (std::find(entries->begin(), entries->end(), entry) != entries->end()) return false;
    entries->push_back(entry);
    if (auto s = writeWatchList(store, *entries); !s) return s.error();
    return true;
}

Result<bool> removeFromWatchList(const Store& store, const WatchEntry& entry) {
    auto entries = readWatchList(store);
    if (!entries) return entries.error();
    // remove moves every matching entry to the tail, so all copies go. The iterator stays at end
    // only when none matched.
    const auto it = std::remove(entries->begin(), entries->end(), entry);
    if (it == entries->end()) return false;
    entries->erase(it, entries->end());
    if (auto s = writeWatchList(store, *entries); !s) return s.error();
    return true;
}

Result<std::vector<ResultRecord>> buildWatchResultList(const Store& store) {
    auto entries = readWatchList(store);
    if (!entries) return entries.error();
    std::map<Market, std::vector<NameRecord>> tables;
    for (Market m : kMarkets) {
        auto names = readNameTable(store.nameTablePath(m));
        if (names)
            tables[m] = std::move(*names);
        else if (names.error().kind != Error::Kind::NotFound)
            return names.error();
    }
    std::vector<ResultRecord> records;
    for (const WatchEntry& e : *entries) {
        // operator[] yields an empty vector for a market that has no table, so its stocks fall
        // through to the blank record below.
        const auto& names = tables[e.market];
        const auto it =
            std::find_if(names.begin(), names.end(), [&](const NameRecord& n) { return n.code() == e.code; });
        if (it != names.end()) {
            records.push_back(ResultRecord::fromName(e.market, *it));
        } else {
            // A record of spaces with only the code set, so the row shows the code and a blank
            // name.
            NameRecord stand;
            stand.bytes.fill(std::byte{' '});
            stand.setCode(e.code);
            records.push_back(ResultRecord::fromName(e.market, stand));
        }
    }
    return records;
}

}  // namespace hf
