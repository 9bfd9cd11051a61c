#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"

namespace hf::ledger {

// Where a typed stock code stands in the two name tables. A record matches when its
// six-character code field equals the trimmed code exactly, so a shorter code never matches.
struct CodeLookup {
    std::optional<std::string> shanghaiName;  // the name field as stored, trailing blanks kept
    std::optional<std::string> shenzhenName;
};

// Searches every record of each table (a missing table holds no records).
Result<CodeLookup> lookupCode(const std::filesystem::path& appDir, const std::string& code);

// True when both name tables exist (the trade screen needs them).
bool nameTablesExist(const std::filesystem::path& appDir);

}  // namespace hf::ledger
