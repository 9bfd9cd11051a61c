#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/result.h"
#include "import/import_summary.h"

namespace hf {

struct AppendOptions {
    // Reports the work done so far out of the whole (reading the import file is the first half,
    // writing the store the second); called a few hundred times at most.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    // Called after each store file is written with the number written so far; returning false
    // stops the append there (used to interrupt it at a chosen point).
    std::function<bool(std::int64_t filesWritten)> afterFileWritten;
    // Flush the file system to disk once at the end.
    bool flush = true;
    // Memory the import may take. A larger import file is read in chunks of a quarter of this
    // size: the days of a stock new to the store that come in rising date order (a history
    // file) are written straight into its new day file, a piece at a time; the others are
    // grouped by stock through a temporary file in the store directory. Memory stays near this
    // figure whatever the file size; a smaller file is held whole.
    std::size_t memoryBudget = std::size_t{128} << 20;
};

struct AppendOutcome {
    AppendSummary summary;
    // Set when the append stopped early: names the file and the reason. Every file is then in
    // its old or its new state, and running the same append again completes the work.
    std::optional<Error> error;
    // Set when a chosen signal formula could not flag the new days: why (they keep the flags
    // the import file gave them).
    std::string signalNotice;
};

// Merges every record of an import file into the store under appDir: the name step (new
// codes appended to the market's name table, changed names replaced in place), then the day
// step (the day inserted into the stock's day file in date order unless the date is already
// there). A missing import file is an error the caller may ignore (it writes nothing); a file
// of daily bars is refused (refuseDailyBarsFile) before anything is written.
AppendOutcome appendImportFile(const std::filesystem::path& appDir, const std::filesystem::path& importPath,
                               const AppendOptions& options = {});

// Daily bars (a client day file, a text export, a CSV of bars or a name list) are no import
// file: refused with the sentence that points to 导入日线 / `hefeng-cli import`. Anything else
// passes (the import file's own check tells what is wrong with it).
Status refuseDailyBarsFile(const std::filesystem::path& path);

// True when a trimmed import code may be stored: 1 to 6 ASCII letters or digits.
bool isStorableCode(std::string_view trimmedCode);

}  // namespace hf
