#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "ledger/market_choice.h"

namespace hf::ledger {

// Where a typed stock code stands in the name tables of the markets. A record matches when its
// six-character code field equals the trimmed code exactly, so a shorter code never matches.
struct CodeLookup {
    std::optional<std::string> shanghaiName;  // the name field as stored, trailing blanks kept
    std::optional<std::string> shenzhenName;
    std::optional<std::string> beijingName;

    const std::optional<std::string>& nameIn(Market market) const;
    // The markets whose table holds the code, in the order of kMarkets.
    std::vector<Market> markets() const;
};

// A code as the user may type it: exactly six digits, optionally with a market prefix or
// suffix ("sh600030", "SZ000725", "600030.SH", "sh.600030", "SH#600030", "bj430047"). market is the one
// the prefix or suffix names, nothing without one. Anything else — more
// or fewer digits, letters among them, another market — is nothing, never a cut code.
struct TypedCode {
    std::string digits;
    MarketChoice market;
};
std::optional<TypedCode> parseTypedCode(const std::string& text);

// Searches every record of each table (a missing table holds no records).
Result<CodeLookup> lookupCode(const std::filesystem::path& appDir, const std::string& code);

// True when the Shanghai and Shenzhen name tables exist (the trade screen needs them; start-up
// creates the Beijing table beside them).
bool nameTablesExist(const std::filesystem::path& appDir);

}  // namespace hf::ledger
