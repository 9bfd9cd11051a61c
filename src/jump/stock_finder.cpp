/*
 * Loads stock codes and names from each market's name table and ranks them against what the user
 * types. load reads the tables in kMarkets order and hands the stocks to of, which computes each
 * name's keys once so find does not redo it. find scores every stock by code and name-key matches
 * and keeps the best ranks first. byCode is a plain exact lookup over the same entries. Entries
 * are never changed after construction, so find and byCode only read.
 */
#include "jump/stock_finder.h"

#include <algorithm>

#include "base/gbk.h"
#include "base/trim.h"
#include "store/record_file.h"

namespace hf {
namespace {

// Lower values sort first in find, so the declaration order is the result order; kNoMatch must
// stay last because it marks a stock as dropped.
enum Rank { kExactCode, kCodePrefix, kWholeName, kNameStart, kNameInside, kNoMatch };

// ASCII letters and digits only; any other character in the typed text, such as a Chinese
// character or punctuation, makes find return nothing.
bool isAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

// Any read error other than NotFound stops the whole load, even if earlier markets were read.
Result<StockFinder> StockFinder::load(const Store& store) {
    std::vector<StockMatch> stocks;
    for (Market m : kMarkets) {
        auto names = readNameTable(store.nameTablePath(m));
        if (!names) {
            // A market without a name table has no stocks to find.
            if (names.error().kind == Error::Kind::NotFound) continue;
            return names.error();
        }
        for (const NameRecord& n : *names) {
            std::string code(trimBlanks(n.code()));
            // Records whose code is blank after trimming are skipped; a blank name is kept as an
            // empty string.
            if (code.empty()) continue;
            stocks.push_back({m, std::move(code), std::string(trimBlanks(n.name()))});
        }
    }
    return of(std::move(stocks));
}

// Moves each stock into an Entry together with its name keys from nameKeys.
StockFinder StockFinder::of(std::vector<StockMatch> stocks) {
    StockFinder f;
    f.m_stocks.reserve(stocks.size());
    for (StockMatch& s : stocks) {
        auto keys = nameKeys(s.name);
        f.m_stocks.push_back({std::move(s), std::move(keys)});
    }
    return f;
}

std::vector<StockMatch> StockFinder::find(std::string_view typed, std::size_t limit) const {
    typed = trimBlanks(typed);
    // Empty or non-alphanumeric input yields no matches, without scanning the stocks.
    if (typed.empty() || !std::all_of(typed.begin(), typed.end(), isAlnum)) return {};
    std::vector<std::pair<int, std::size_t>> ranked;
    for (std::size_t i = 0; i < m_stocks.size(); ++i) {
        const Entry& e = m_stocks[i];
        int rank = kNoMatch;
        if (e.stock.code == typed)
            rank = kExactCode;
        else if (e.stock.code.starts_with(typed))
            rank = kCodePrefix;
        else if (matchesAt(e.keys, 0, typed))
            rank = typed.size() == e.keys.size() ? kWholeName : kNameStart;
        else
            for (std::size_t start = 1; start + typed.size() <= e.keys.size(); ++start)
                if (matchesAt(e.keys, start, typed)) {
                    rank = kNameInside;
                    break;
                }
        if (rank != kNoMatch) ranked.emplace_back(rank, i);
    }
    // Stocks were loaded Shanghai first in name table order, so the index keeps that order.
    const std::size_t n = std::min(limit, ranked.size());
    // Pairs compare rank first and index second, so equal ranks keep load order; only the first n
    // are sorted (limit 0 gives nothing).
    std::partial_sort(ranked.begin(), ranked.begin() + static_cast<std::ptrdiff_t>(n), ranked.end());
    std::vector<StockMatch> out;
    for (std::size_t k = 0; k < n; ++k) out.push_back(m_stocks[ranked[k].second].stock);
    return out;
}

// A linear scan; the pointer refers into this finder's own entries.
const StockMatch* StockFinder::byCode(Market market, std::string_view code) const {
    for (const Entry& e : m_stocks)
        if (e.stock.market == market && e.stock.code == code) return &e.stock;
    return nullptr;
}

}  // namespace hf
