/*
 * Walks the files and folders a user gives and recognises each file by its extension, its size or
 * the start of its content, collecting recognised files and skipped ones, each with a reason.
 * scanSources drives addPath, which descends folders in name order and hands each file to
 * classifyFile. One set of directory identities is shared across the whole walk, so no folder is
 * entered twice. surveySources runs the scan, then reads the day files and text sources for their
 * stocks, days and date span, and adds any read failures to the skipped list. The helpers after it
 * read text written by other programs and turn a parser's refusal into an error that names the
 * file.
 */
#include "import/source_scan.h"

#include <algorithm>
#include <cerrno>
#include <set>

#include "base/atomic_file.h"
#include "base/file_handle.h"
#include "base/text_decode.h"
#include "import/client_day_file.h"
#include "import/import_record.h"
#include "import/text_sources.h"
#include "store/text_file.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

// How much of a file that is not a .day file gets decoded to tell its kind: a longer file is
// judged by its first 64 KiB only.
constexpr std::size_t kHeadBytes = 65536;

// Only the letters A to Z change, so the high bytes of a UTF-8 or GB18030 name pass through
// untouched.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// Refuses a folder or device before reading anything; the bytes are cut to what the read returned,
// so a short file gives a short result.
Result<std::string> readHead(const fs::path& path, std::size_t limit) {
    auto file = FileHandle::open(path, FileHandle::Mode::Read);
    if (!file) return file.error();
    auto st = file->status();
    if (!st) return st.error();
    if (!S_ISREG(st->st_mode)) return notRegularFile(path, st->st_mode);
    std::string bytes(limit, '\0');
    auto got = file->readSome(0, std::as_writable_bytes(std::span(bytes.data(), bytes.size())));
    if (!got) return got.error();
    bytes.resize(*got);
    return bytes;
}

// A 212-byte import file: whole records, the first with market 1 or 2 and a real date.
bool looksLikeImportFile(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    // A size that cannot be read means "not an import file" rather than an error. Example: 424
    // bytes (two records) passes this test, while 300 bytes fails it.
    if (ec || size == 0 || size % ImportRecord::kSize != 0) return false;
    auto head = readHead(path, ImportRecord::kSize);
    if (!head || head->size() != ImportRecord::kSize) return false;
    const auto* rec = reinterpret_cast<const std::byte*>(head->data());
    const float market = import_fields::market(rec);
    return (market == 1.0f || market == 2.0f) && import_fields::date(rec) > 19000000;
}

// Each call adds exactly one entry, to either scan.files or scan.skipped.
void classifyFile(const fs::path& path, SourceScan& scan) {
    const std::string ext = lowerAscii(path.extension().string());
    // A .day file is tried first as a client day file by its eight-character name, then as an
    // import file by its records. A client file for a market the store does not keep is skipped
    // with otherMarket set.
    if (ext == ".day") {
        if (const auto code = dayFileCode(path)) {
            if (!marketOfTag(code->tag)) {
                scan.skipped.push_back({path, std::string(skippedMarketText(code->tag)) + "的日线，不存入", true});
                return;
            }
            scan.files.push_back({path, SourceKind::ClientDayFile});
            return;
        }
        if (looksLikeImportFile(path)) {
            scan.files.push_back({path, SourceKind::ImportFile});
            return;
        }
        scan.skipped.push_back({path, "无法识别的文件格式"});
        return;
    }
    auto head = readHead(path, kHeadBytes);
    if (!head) {
        scan.skipped.push_back(skippedFor(path, head.error()));
        return;
    }
    // Decode whole lines only: the cut may fall inside a character.
    if (head->size() == kHeadBytes) head->resize(head->rfind('\n') == std::string::npos ? 0 : head->rfind('\n') + 1);
    auto text = decodeForeignText(*head);
    // A decode failure is not reported as such: it leaves the kind Unknown, so the file ends up
    // skipped as unrecognised.
    if (text)
        if (const auto line = firstOverlongLine(*text)) {
            scan.skipped.push_back({path, overlongLineError(*line).detail});
            return;
        }
    const TextKind kind = text ? classifyText(*text) : TextKind::Unknown;
    // Any text kind not named here falls to the default branch and is filed as a bar table.
    switch (kind) {
        case TextKind::ClientExport:
            scan.files.push_back({path, SourceKind::ClientExport});
            break;
        case TextKind::NameList:
            scan.files.push_back({path, SourceKind::NameList});
            break;
        case TextKind::Unknown:
            scan.skipped.push_back({path, "无法识别的文件格式"});
            break;
        default:
            scan.files.push_back({path, SourceKind::BarTable});
            break;
    }
}

// The directories entered so far, by device and inode: a folder reached again (a link to
// itself or to a parent, a second way to the same folder) is entered once.
using WalkedDirs = std::set<std::pair<dev_t, ino_t>>;

void addPath(const fs::path& path, SourceScan& scan, WalkedDirs& walked) {
    struct stat st {};
    // stat follows links, so a link to a folder is walked as that folder; this is why the walked
    // set is keyed on the target's device and inode.
    if (::stat(path.c_str(), &st) != 0) {
        if (errno == ENOENT)
            scan.skipped.push_back({path, "文件或目录不存在"});
        else
            scan.skipped.push_back(skippedFor(path, ioError(path, "无法访问")));
        return;
    }
    if (!S_ISDIR(st.st_mode)) {
        classifyFile(path, scan);
        return;
    }
    if (!walked.insert({st.st_dev, st.st_ino}).second) {
        scan.skipped.push_back({path, "是已读过的目录（经链接或另一条路径），不再读取"});
        return;
    }
    std::error_code ec;
    // The entry types come with the listing: no look at each file before it is read.
    std::vector<std::pair<fs::path, bool>> entries;  // path, is a directory
    // The first listing error ends the loop, and the whole folder is then skipped, including any
    // entries already listed.
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        // If an entry's type cannot be read, is_directory gives false, so that entry is classified
        // as a file.
        entries.emplace_back(it->path(), it->is_directory(typeError));
    }
    if (ec) {
        scan.skipped.push_back({path, "无法读取目录"});
        return;
    }
    // Pairs sort by path first, which gives the name order; paths are distinct, so the flag never
    // decides the order.
    std::sort(entries.begin(), entries.end());
    for (const auto& [entry, isDirectory] : entries) {
        const std::string name = lowerAscii(entry.filename().string());
        if (isDirectory && (name == "minline" || name == "fzline")) continue;  // minute bars of the client
        if (isDirectory)
            addPath(entry, scan, walked);
        else
            classifyFile(entry, scan);
    }
}

}  // namespace

// Classifies the file through a throwaway scan, so a skipped file, including a day file of another
// market, gives nothing.
std::optional<SourceKind> sourceKindOf(const fs::path& file) {
    SourceScan scan;
    classifyFile(file, scan);
    if (scan.files.empty()) return std::nullopt;
    const SourceKind kind = scan.files.front().kind;
    // Binary records may decode as text of some sort: an import file is told by its records.
    if (kind != SourceKind::ClientDayFile && looksLikeImportFile(file)) return SourceKind::ImportFile;
    return kind;
}

// An error about this same path keeps only its reason, since the path is stored beside it; an
// error about another path keeps its whole message.
SkippedSource skippedFor(const fs::path& path, const Error& why) {
    return {path, why.path == path ? why.reason() : why.message()};
}

Error textFileError(const fs::path& path, const Error& why) {
    // Errors that carry a path, or that are of another kind, pass through unchanged. Only a
    // parser's refusal without a path becomes a bad-format error on this file, keeping its detail.
    if (!why.path.empty() || why.kind != Error::Kind::Refused) return why;
    return badFormat(path, why.detail);
}

// Example: "sh600000.day" has the eight-character stem "sh600000"; a stem of any other length, or
// one without an exchange tag, gives nothing.
std::optional<SecurityCode> dayFileCode(const fs::path& path) {
    const std::string stem = path.stem().string();
    if (stem.size() != 8) return std::nullopt;
    auto code = parseSecurityCode(stem);
    if (!code || code->tag == ExchangeTag::None) return std::nullopt;
    return code;
}

Result<std::string> readForeignText(const fs::path& path, std::size_t maxBytes) {
    auto bytes = readBoundedFile(path, maxBytes, "请分成较小的文件");
    if (!bytes) return bytes.error();
    auto text = decodeForeignText(*bytes);
    if (!text) return textFileError(path, text.error());
    return text;
}

Result<FileStocks> readTextStocks(const fs::path& path) {
    auto text = readForeignText(path, kMaxTextSourceBytes);
    if (!text) return text.error();
    auto parsed = parseTextSource(*text, path.stem().string());
    if (!parsed) return textFileError(path, parsed.error());
    // Rows of other markets and suspended rows are added together into otherMarketRows.
    return FileStocks{std::move(parsed->stocks), parsed->otherMarketRows + parsed->suspendedRows};
}

SourceScan scanSources(const std::vector<fs::path>& paths) {
    SourceScan scan;
    WalkedDirs walked;
    // One walked set spans every path given, so a folder given twice is read once and skipped the
    // second time.
    for (const fs::path& p : paths) addPath(p, scan, walked);
    return scan;
}

SourceSurvey surveySources(const std::vector<fs::path>& paths) {
    SourceSurvey survey;
    const SourceScan scan = scanSources(paths);
    survey.skipped = scan.skipped;
    std::set<std::pair<Market, std::string>> stocks;
    // A firstDate of 0 means none seen yet, and a non-positive first date never lowers it.
    // Example: spans 20200102–20201231 then 20190301–20190401 give 20190301–20201231.
    auto span = [&](std::int32_t first, std::int32_t last) {
        if (first > 0 && (survey.firstDate == 0 || first < survey.firstDate)) survey.firstDate = first;
        survey.lastDate = std::max(survey.lastDate, last);
    };
    for (const SourceFile& f : scan.files) {
        ++survey.filesByKind[f.kind];
        if (f.kind == SourceKind::ClientDayFile) {
            // classifyFile files a client day file only after both its code and its market were
            // recognised, so code and marketOfTag hold values here.
            const auto code = dayFileCode(f.path);
            auto s = clientDayFileSpan(f.path);
            if (!s) {
                survey.skipped.push_back(skippedFor(f.path, s.error()));
                continue;
            }
            stocks.insert({*marketOfTag(code->tag), code->digits});
            survey.days += s->records;
            span(s->first, s->last);
        } else if (f.kind == SourceKind::ClientExport || f.kind == SourceKind::BarTable) {
            auto read = readTextStocks(f.path);
            if (!read) {
                survey.skipped.push_back(skippedFor(f.path, read.error()));
                continue;
            }
            // A stock found in several files counts once through the (market, code) set, while
            // days are summed per file, so a day supplied twice counts twice.
            for (const StockBars& s : read->stocks) {
                stocks.insert({s.market, s.code});
                survey.days += static_cast<std::int64_t>(s.bars.size());
                for (const SourceBar& b : s.bars) span(b.date, b.date);
            }
        } else if (f.kind == SourceKind::ImportFile) {
            std::error_code ec;
            // An import file adds days only, taken from its size (2120 bytes gives 10); it adds no
            // stocks and no dates. Name lists are counted by kind alone.
            survey.days += static_cast<std::int64_t>(fs::file_size(f.path, ec) / ImportRecord::kSize);
        }
    }
    survey.stocks = static_cast<std::int64_t>(stocks.size());
    return survey;
}

}  // namespace hf
