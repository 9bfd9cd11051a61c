#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "jump/pinyin.h"
#include "store/market.h"
#include "store/store.h"

namespace hf {

// A stock found by the jump list (键盘精灵).
struct StockMatch {
    Market market = Market::Shanghai;
    std::string code;  // trimmed
    std::string name;  // trimmed, UTF-8
    bool operator==(const StockMatch&) const = default;
};

// Every stock of both name tables, ready to be matched as the user types: by code prefix, or by
// the pinyin initials of its name with every reading of each character ("payh" and "cjdl" find
// 平安银行 and 长江电力), letters mixed with digits as the name has them.
class StockFinder final {
public:
    // Both markets' name tables; a missing table is an empty market.
    static Result<StockFinder> load(const Store& store);
    // For tests and tools: a finder over given stocks.
    static StockFinder of(std::vector<StockMatch> stocks);

    // The matches of the typed text, best first: the exact code, codes starting with the text,
    // names whose initials are the text, names starting with it, names holding it; within each,
    // Shanghai before Shenzhen in name table order. At most limit matches.
    std::vector<StockMatch> find(std::string_view typed, std::size_t limit = 20) const;
    // The stock with this exact code in a market, if listed.
    const StockMatch* byCode(Market market, std::string_view code) const;

    std::size_t size() const { return m_stocks.size(); }

private:
    struct Entry {
        StockMatch stock;
        std::vector<NameKey> keys;
    };
    std::vector<Entry> m_stocks;
};

}  // namespace hf
