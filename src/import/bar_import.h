#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "base/result.h"
#include "import/source_scan.h"

namespace hf {

struct BarImportSummary {
    std::int64_t records = 0;        // days read from the sources (a day file: only its new tail)
    std::int64_t stored = 0;         // day records written into the store
    std::int64_t duplicates = 0;     // days already stored or repeated in a source
    std::int64_t rejected = 0;       // days of stocks left out because a value does not fit
    std::int64_t otherMarket = 0;    // days of markets without a store of ours, and suspended rows
    std::int64_t newStocks = 0;      // name records added
    std::int64_t renamedStocks = 0;  // name records whose name changed
    std::int64_t trailingBytes = 0;  // partial last record of a 212-byte import file
    std::int64_t derived = 0;        // day records whose derived fields were computed
    std::int64_t skippedFiles = 0;   // files left out (unknown kind, other market, damaged)
    std::int64_t noName = 0;         // new stocks stored with their code as name
    std::int64_t impliedEvents = 0;  // ex-rights days implied by a source's pre-close, newly recorded
    std::int64_t atLimit = 0;        // new days stored with a value at its field's limit
    // Day files of markets the store does not keep, once they were told: only counted.
    std::int64_t otherMarketFiles = 0;
    std::int64_t futureDays = 0;  // days dated after tomorrow, left out
};

struct BarImportOptions {
    std::vector<std::filesystem::path> nameFiles;  // name lists given besides the data
    // Files done out of all; called after each file.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    bool flush = true;  // flush the file system once at the end
};

struct BarImportOutcome {
    BarImportSummary summary;
    std::int64_t sourceFiles = 0;  // files recognised as data or names
    // Files and stocks left out, with why. Day files of markets the store does not keep are
    // listed the first time a data directory meets them; later imports count them instead
    // (summary.otherMarketFiles), so the same notice is not repeated every evening.
    std::vector<SkippedSource> skipped;
    std::vector<SkippedSource> atLimit;  // new days stored with a value at its limit, with the value
    // Files of days read (name lists aside): accepted when at least one of their stocks was
    // taken (stored or already there) or they held none; refused when unreadable or when every
    // stock was left out (a value that does not fit, only days after tomorrow).
    std::int64_t acceptedSources = 0;
    std::int64_t refusedSources = 0;
    // Set when the import stopped early (a store file could not be written). What was
    // written stays valid; running the same import again completes it.
    std::optional<Error> error;
};

// Imports daily bars from client day files, client text exports, CSV and 212-byte import
// files into the store under appDir, stock by stock: the new days get their derived fields
// and are filed in date order (stored days kept), names come from the export's title, the
// name lists, the name table or, failing all, the code. A day whose source gives a pre-close
// below the close stored before it is an ex-rights day: the event it implies goes into the
// market's events file, where an event already recorded for that stock and day is kept.
// True when sources were given and every one was refused: nothing was taken from any of them.
// An import that finds everything already stored is not such a failure.
bool everySourceRefused(const BarImportOutcome& outcome);

BarImportOutcome importBars(const std::filesystem::path& appDir, const std::vector<std::filesystem::path>& paths,
                            const BarImportOptions& options = {});

}  // namespace hf
