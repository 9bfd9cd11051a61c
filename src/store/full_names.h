#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "store/market.h"
#include "store/store.h"

namespace hf {

// Full stock names beside the name tables, whose records hold 8 bytes of GBK ("沪深300ETF" is
// stored as "沪深300E"). "hfqmc.txt" in AppDir, UTF-8: the line "market<TAB>code<TAB>name", then
// one such line per stock whose name does not fit its name record, "sh" or "sz", the six-digit
// code and the whole name, ordered by market and code; see docs/full-names.md. Replaced whole,
// atomically; a line that is not of this form is passed by.
inline constexpr const char* kFullNamesFileName = "hfqmc.txt";

class FullNames final {
public:
    // The full name kept for a stock, if any.
    std::optional<std::string> find(Market market, std::string_view code) const;
    // Keeps name as the stock's full name when its GBK form is longer than a name record holds;
    // forgets the stock's full name otherwise. Returns whether anything changed.
    bool keep(Market market, std::string_view code, std::string_view name);
    bool empty() const { return m_names.empty(); }

    // The name a user reads for a stock whose name record holds storedName (UTF-8, trimmed):
    // the full name when one is kept and the record still holds its beginning (a record
    // renamed since by an import file keeps its own name), else storedName.
    std::string shown(Market market, std::string_view code, std::string_view storedName) const;

    // The file's text.
    std::string text() const;
    static FullNames parse(std::string_view text);

private:
    std::map<std::pair<Market, std::string>, std::string, std::less<>> m_names;
};

// The kept full names; a missing file holds none.
Result<FullNames> readFullNames(const Store& store);
// Replaces the file (write beside, flush, rename, flush the directory).
Status writeFullNames(const Store& store, const FullNames& names);

// The shown name of a stock with the full names of the store read once for a list: a store
// whose side table cannot be read shows the names of the name tables.
FullNames fullNamesOrNone(const Store& store);

}  // namespace hf
