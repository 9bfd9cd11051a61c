#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"

namespace hf {

// The kinds of files the import reads, as a user names them.
enum class SourceKind {
    ClientDayFile,  // vipdoc/sh/lday/sh600000.day
    ClientExport,   // SH#600519.txt
    BarTable,       // CSV of daily bars (three column dialects)
    NameList,       // code,name
    ImportFile,     // the 212-byte import file
};

// A file found under the paths given, with what it was recognised as.
struct SourceFile {
    std::filesystem::path path;
    SourceKind kind;
};

// A file or folder left out, with the reason in Chinese.
struct SkippedSource {
    std::filesystem::path path;
    std::string reason;
};

// The files under the given paths (folders are searched through, in name order). Minute-data
// folders of a client (minline, fzline) are passed by; anything else not recognised is
// listed in skipped.
struct SourceScan {
    std::vector<SourceFile> files;
    std::vector<SkippedSource> skipped;
};
SourceScan scanSources(const std::vector<std::filesystem::path>& paths);

// What the data-append screen shows before the import starts.
struct SourceSurvey {
    std::map<SourceKind, std::int64_t> filesByKind;
    std::int64_t stocks = 0;
    std::int64_t days = 0;
    std::int32_t firstDate = 0;
    std::int32_t lastDate = 0;
    std::vector<SkippedSource> skipped;
};
SourceSurvey surveySources(const std::vector<std::filesystem::path>& paths);

struct BarImportSummary {
    std::int64_t records = 0;        // days read from the sources (a day file: only its new tail)
    std::int64_t stored = 0;         // day records written into the store
    std::int64_t duplicates = 0;     // days already stored or repeated in a source
    std::int64_t rejected = 0;       // days of stocks left out because a value does not fit
    std::int64_t otherMarket = 0;    // days of Beijing and other markets, and suspended rows
    std::int64_t newStocks = 0;      // name records added
    std::int64_t renamedStocks = 0;  // name records whose name changed
    std::int64_t trailingBytes = 0;  // partial last record of a 212-byte import file
    std::int64_t derived = 0;        // day records whose derived fields were computed
    std::int64_t skippedFiles = 0;   // files left out (unknown kind, other market, damaged)
    std::int64_t noName = 0;         // new stocks stored with their code as name
};

struct BarImportOptions {
    std::vector<std::filesystem::path> nameFiles;  // name lists given besides the data
    // Files done out of all; called after each file.
    std::function<void(std::int64_t done, std::int64_t total)> progress;
    bool flush = true;  // flush the file system once at the end
};

struct BarImportOutcome {
    BarImportSummary summary;
    std::int64_t sourceFiles = 0;        // files recognised as data or names
    std::vector<SkippedSource> skipped;  // files and stocks left out, with why
    // Set when the import stopped early (a store file could not be written). What was
    // written stays valid; running the same import again completes it.
    std::optional<Error> error;
};

// Imports daily bars from client day files, client text exports, CSV and 212-byte import
// files into the store under appDir, stock by stock: the new days get their derived fields
// and are filed in date order (stored days kept), names come from the export's title, the
// name lists, the name table or, failing all, the code.
BarImportOutcome importBars(const std::filesystem::path& appDir, const std::vector<std::filesystem::path>& paths,
                            const BarImportOptions& options = {});

struct ConvertOutcome {
    std::int64_t records = 0;
    std::int64_t stocks = 0;
    std::int64_t indexRecords = 0;  // records of indices (their names carry 上 or 深)
    std::vector<SkippedSource> skipped;
};

// Writes the days of the sources as one 212-byte import file, derived fields computed from
// each source's own history. The file is replaced whole (write beside, flush, rename).
Result<ConvertOutcome> convertBars(const std::vector<std::filesystem::path>& paths, const std::filesystem::path& out,
                                   const std::vector<std::filesystem::path>& nameFiles = {});

// The name stored for a stock: board suffixes "-U", "-W", "-UW" removed, GBK, at most 8 bytes
// cut on a character boundary.
std::string storedNameOf(const std::string& utf8);

}  // namespace hf
