#pragma once

#include <filesystem>
#include <string>

#include "base/result.h"
#include "ledger/ledger_db.h"
#include "ledger/ledger_reports.h"

namespace hf::ledger {

// The file name each table gets when all four are exported into one folder.
const char* exportFileName(ExportKind kind);

// Writes the trades, cash movements, holdings and fund history as CSV files into `folder`
// (each replaced whole), stopping at the first that fails; on success, the sentence that tells
// the user what was written where.
Result<std::string> exportAllTables(LedgerDb& db, const std::filesystem::path& folder);

}  // namespace hf::ledger
