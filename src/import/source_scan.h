#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "import/source_bar.h"
#include "store/security_code.h"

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

// A file or folder left out, with the reason in Chinese (the path not repeated in it).
struct SkippedSource {
    std::filesystem::path path;
    std::string reason;
    bool otherMarket = false;  // the bars of a market the store does not keep
};
SkippedSource skippedFor(const std::filesystem::path& path, const Error& why);

// The files under the given paths (folders are searched through, in name order). Minute-data
// folders of a client (minline, fzline) are passed by; anything else not recognised is
// listed in skipped.
struct SourceScan {
    std::vector<SourceFile> files;
    std::vector<SkippedSource> skipped;
};
SourceScan scanSources(const std::vector<std::filesystem::path>& paths);

// The kind of one file as the scan would tell it; nothing when it is not recognised or holds
// the bars of a market the store does not keep.
std::optional<SourceKind> sourceKindOf(const std::filesystem::path& file);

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

// The code of a client day file's name: two letters of market and six digits ("sh600000").
std::optional<SecurityCode> dayFileCode(const std::filesystem::path& path);

// The largest text source read (a CSV of a whole market's year is a few hundred MiB) and the
// largest name list (a list of every stock is well under one MiB).
inline constexpr std::size_t kMaxTextSourceBytes = std::size_t{1} << 30;
inline constexpr std::size_t kMaxNameListBytes = std::size_t{16} << 20;

// The text of a file written by another program, decoded (UTF-8 or GB18030). Only a regular
// file of at most maxBytes is read; every refusal names the file.
Result<std::string> readForeignText(const std::filesystem::path& path, std::size_t maxBytes);
// A parser's refusal of the text of path, as an error naming the file.
Error textFileError(const std::filesystem::path& path, const Error& why);

// The stocks of a text source (client export or CSV), read whole.
struct FileStocks {
    std::vector<StockBars> stocks;
    std::int64_t otherMarketRows = 0;  // rows of other markets and suspended rows, left out
};
Result<FileStocks> readTextStocks(const std::filesystem::path& path);

}  // namespace hf
