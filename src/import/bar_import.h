#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "base/result.h"
#include "import/import_summary.h"
#include "import/source_scan.h"

namespace hf {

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
