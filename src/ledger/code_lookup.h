#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "ledger/market_choice.h"

namespace hf::ledger {

// Where a typed stock code stands in the two name tables. A record matches when its
// six-character code field equals the trimmed code exactly, so a shorter code never matches.
struct CodeLookup {
    std::optional<std::string> shanghaiName;  // the name field as stored, trailing blanks kept
    std::optional<std::string> shenzhenName;
};

// A code as the user may type it: exactly six digits, optionally with a market prefix or
// suffix ("sh600030", "SZ000725", "600030.SH", "sh.600030", "SH#600030"). market is the one
// the prefix or suffix names, nothing without one. Anything else — more
// or fewer digits, letters among them, another market — is nothing, never a cut code.
struct TypedCode {
    std::string digits;
    MarketChoice market;
};
std::optional<TypedCode> parseTypedCode(const std::string& text);

// Searches every record of each table (a missing table holds no records).
Result<CodeLookup> lookupCode(const std::filesystem::path& appDir, const std::string& code);

// True when both name tables exist (the trade screen needs them).
bool nameTablesExist(const std::filesystem::path& appDir);

}  // namespace hf::ledger
