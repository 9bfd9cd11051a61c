#include "query/screening_run.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <memory>
#include <thread>
#include <unordered_map>
#include <unordered_set>

#include "base/atomic_file.h"
#include "base/le.h"
#include "query/formula_book.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

// The mark index of a market: for every day file the last run left behind, the file's identity
// and change times as they stood after the run, and the records it marked. An entry is trusted
// only while the file's device, inode, length, modification and status-change times are all
// unchanged; any write to the file (the append, a copy, an editor) changes the status-change
// time, and the entry is then ignored and the file read whole. File times tick coarsely, so a
// write in the same tick as the run's last one could leave the times unchanged: the index is
// therefore written only once the clock has moved past every file's recorded times, and an
// entry is trusted only when its times are older than the index file itself.
constexpr char kIndexMagic[8] = {'H', 'F', 'X', 'G', 'B', 'J', '0', '1'};

struct FileStamp {
    std::uint64_t dev = 0, ino = 0;
    std::int64_t size = 0, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileStamp&) const = default;
};

struct IndexEntry {
    FileStamp stamp;
    std::vector<std::uint32_t> marks;  // record numbers, ascending, each holding ScreenMark 1
};

using MarkIndex = std::unordered_map<std::string, IndexEntry>;  // key: file name in the day directory

struct LoadedIndex {
    MarkIndex entries;
    std::int64_t writtenNs = 0;  // modification time of the index file
};

FileStamp stampFrom(const struct stat& st);

std::optional<FileStamp> stampOf(const fs::path& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return std::nullopt;
    return stampFrom(st);
}

MarkIndex parseIndex(const fs::path& path) {
    MarkIndex index;
    auto file = RecordFile::open(path, 1, RecordFile::Access::ReadOnly);
    if (!file) return index;
    const std::int64_t size = file->count();
    std::vector<std::byte> raw(static_cast<std::size_t>(size));
    if (size > 0 && !file->read(1, size, raw)) return index;
    std::size_t pos = 0;
    auto need = [&](std::size_t n) { return pos + n <= raw.size(); };
    if (!need(12) || std::memcmp(raw.data(), kIndexMagic, 8) != 0) return index;
    pos = 8;
    const std::uint32_t entries = le::getU32(raw.data() + pos);
    pos += 4;
    for (std::uint32_t e = 0; e < entries; ++e) {
        if (!need(4)) return {};
        const std::uint32_t nameLen = le::getU32(raw.data() + pos);
        pos += 4;
        if (nameLen > 255 || !need(nameLen + 48)) return {};
        std::string name(reinterpret_cast<const char*>(raw.data() + pos), nameLen);
        pos += nameLen;
        IndexEntry entry;
        entry.stamp.dev = le::getU64(raw.data() + pos);
        entry.stamp.ino = le::getU64(raw.data() + pos + 8);
        entry.stamp.size = static_cast<std::int64_t>(le::getU64(raw.data() + pos + 16));
        entry.stamp.mtimeNs = static_cast<std::int64_t>(le::getU64(raw.data() + pos + 24));
        entry.stamp.ctimeNs = static_cast<std::int64_t>(le::getU64(raw.data() + pos + 32));
        const std::uint32_t marks = le::getU32(raw.data() + pos + 40);
        pos += 44;
        if (marks > 255 || !need(4u * marks)) return {};
        for (std::uint32_t m = 0; m < marks; ++m) entry.marks.push_back(le::getU32(raw.data() + pos + 4 * m));
        pos += 4u * marks;
        index[std::move(name)] = std::move(entry);
    }
    if (pos != raw.size()) return {};
    return index;
}

LoadedIndex readIndex(const fs::path& path) {
    LoadedIndex loaded;
    const auto stamp = stampOf(path);
    if (!stamp) return loaded;
    loaded.entries = parseIndex(path);
    loaded.writtenNs = stamp->mtimeNs;
    return loaded;
}

bool trusted(const IndexEntry& entry, const FileStamp& now, std::int64_t indexWrittenNs) {
    return entry.stamp == now && entry.stamp.ctimeNs < indexWrittenNs && entry.stamp.mtimeNs < indexWrittenNs;
}

Status writeIndexBytes(const fs::path& path, const MarkIndex& index) {
    std::vector<std::byte> raw(12);
    std::memcpy(raw.data(), kIndexMagic, 8);
    le::putU32(raw.data() + 8, static_cast<std::uint32_t>(index.size()));
    for (const auto& [name, entry] : index) {
        const std::size_t at = raw.size();
        raw.resize(at + 4 + name.size() + 44 + 4 * entry.marks.size());
        std::byte* p = raw.data() + at;
        le::putU32(p, static_cast<std::uint32_t>(name.size()));
        std::memcpy(p + 4, name.data(), name.size());
        p += 4 + name.size();
        le::putU64(p, entry.stamp.dev);
        le::putU64(p + 8, entry.stamp.ino);
        le::putU64(p + 16, static_cast<std::uint64_t>(entry.stamp.size));
        le::putU64(p + 24, static_cast<std::uint64_t>(entry.stamp.mtimeNs));
        le::putU64(p + 32, static_cast<std::uint64_t>(entry.stamp.ctimeNs));
        le::putU32(p + 40, static_cast<std::uint32_t>(entry.marks.size()));
        for (std::size_t m = 0; m < entry.marks.size(); ++m) le::putU32(p + 44 + 4 * m, entry.marks[m]);
    }
    return writeFileAtomically(path, raw, false);
}

Status writeIndex(const fs::path& path, const MarkIndex& index) {
    std::int64_t latest = 0;
    for (const auto& [name, entry] : index) latest = std::max({latest, entry.stamp.ctimeNs, entry.stamp.mtimeNs});
    // Rewrite until the index is younger than every file it describes (one clock tick at most).
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (auto s = writeIndexBytes(path, index); !s) return s;
        const auto stamp = stampOf(path);
        if (stamp && stamp->mtimeNs > latest) return success();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    std::error_code ec;
    fs::remove(path, ec);  // never leave an index that cannot be trusted
    return success();
}

// A record holding a mark of an earlier run: ScreenMark above 0; exactOne when it already
// holds the value a new mark writes.
struct OldMark {
    std::int64_t record;
    bool exactOne;
};

FileStamp stampFrom(const struct stat& st) {
    FileStamp s;
    s.dev = static_cast<std::uint64_t>(st.st_dev);
    s.ino = static_cast<std::uint64_t>(st.st_ino);
    s.size = static_cast<std::int64_t>(st.st_size);
    s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return s;
}

// One day file held open for the run's few reads and in-place mark writes: one open and one
// status call per stock, whatever the length of its history.
class OpenDayFile final {
public:
    OpenDayFile(const OpenDayFile&) = delete;
    OpenDayFile& operator=(const OpenDayFile&) = delete;
    ~OpenDayFile() {
        if (m_fd >= 0) ::close(m_fd);
    }

    // Nothing when the file does not exist or is not a regular file; an error when it exists
    // and cannot be read. Opened for writing where allowed; a file that is only readable
    // fails the run only if a mark has to change in it.
    static Result<std::unique_ptr<OpenDayFile>> open(int dirFd, const fs::path& path, bool forWriting) {
        const std::string name = path.filename().string();
        // Reading a window is no access the user cares about: without O_NOATIME the first read
        // after every marked run would rewrite each file's inode just for its access time.
        auto openAs = [&](int flags) {
            int fd = ::openat(dirFd, name.c_str(), flags | O_CLOEXEC | O_NOATIME);
            if (fd < 0 && errno == EPERM) fd = ::openat(dirFd, name.c_str(), flags | O_CLOEXEC);
            return fd;
        };
        int fd = forWriting ? openAs(O_RDWR) : -1;
        if (fd < 0) fd = openAs(O_RDONLY);
        if (fd < 0) {
            if (errno == ENOENT || errno == ENOTDIR) return std::unique_ptr<OpenDayFile>();
            return ioError(path, "无法打开");
        }
        std::unique_ptr<OpenDayFile> file(new OpenDayFile(path, fd));
        struct stat st {};
        if (::fstat(fd, &st) != 0) return ioError(path, "无法读取状态");
        if (!S_ISREG(st.st_mode)) return std::unique_ptr<OpenDayFile>();
        file->m_stamp = stampFrom(st);
        return file;
    }

    const FileStamp& stamp() const { return m_stamp; }
    std::int64_t count() const { return m_stamp.size / static_cast<std::int64_t>(StockDayRecord::kSize); }

    Status read(std::int64_t first, std::int64_t n, std::vector<std::byte>& out) {
        const std::size_t total = static_cast<std::size_t>(n) * StockDayRecord::kSize;
        out.resize(total);
        const off_t base = static_cast<off_t>(first - 1) * static_cast<off_t>(StockDayRecord::kSize);
        std::size_t done = 0;
        while (done < total) {
            const ssize_t got = ::pread(m_fd, out.data() + done, total - done, base + static_cast<off_t>(done));
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return ioError(m_path, "无法读取");
            if (got == 0) return badFormat(m_path, "记录超出文件末尾");
            done += static_cast<std::size_t>(got);
        }
        return success();
    }

    Status writeMark(std::int64_t k, float value) {
        std::array<std::byte, 4> bytes;
        le::putF32(bytes.data(), value);
        const off_t at = static_cast<off_t>(k - 1) * static_cast<off_t>(StockDayRecord::kSize) +
                         static_cast<off_t>(kScreenMarkOffset);
        if (::pwrite(m_fd, bytes.data(), bytes.size(), at) != static_cast<ssize_t>(bytes.size()))
            return ioError(m_path, "无法写入");
        m_written = true;
        return success();
    }

    // Writes whole records from number first, in place.
    Status writeRecords(std::int64_t first, std::span<const std::byte> bytes) {
        const off_t at = static_cast<off_t>(first - 1) * static_cast<off_t>(StockDayRecord::kSize);
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::pwrite(m_fd, bytes.data() + done, bytes.size() - done, at + static_cast<off_t>(done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return ioError(m_path, "无法写入");
            done += static_cast<std::size_t>(n);
        }
        m_written = true;
        return success();
    }

    bool written() const { return m_written; }

    // The file's stamp after this run's writes.
    Result<FileStamp> finalStamp() {
        if (!m_written) return m_stamp;
        struct stat st {};
        if (::fstat(m_fd, &st) != 0) return ioError(m_path, "无法读取状态");
        return stampFrom(st);
    }

private:
    OpenDayFile(fs::path path, int fd) : m_path(std::move(path)), m_fd(fd) {}
    fs::path m_path;
    int m_fd = -1;
    FileStamp m_stamp;
    bool m_written = false;
};


// The index of the previous run is removed for good before the first mark changes: a crash
// must not leave it naming a file whose marks reached the disk while its new change time did not.
class OldIndexRetirement {
public:
    OldIndexRetirement(fs::path appDir, fs::path indexPath, bool present)
        : m_appDir(std::move(appDir)), m_indexPath(std::move(indexPath)), m_done(!present) {}

    Status beforeFirstChange() {
        if (m_done) return success();
        m_done = true;
        if (::unlink(m_indexPath.c_str()) != 0 && errno != ENOENT) return ioError(m_indexPath, "无法删除");
        const int appFd = ::open(m_appDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (appFd < 0) return ioError(m_appDir, "无法打开");
        const int rc = ::fsync(appFd);
        ::close(appFd);
        if (rc != 0) return ioError(m_appDir, "无法写盘");
        return success();
    }

private:
    fs::path m_appDir;
    fs::path m_indexPath;
    bool m_done;
};

// The marks the previous run left in one file: from the index where its entry is trusted,
// else by reading the file whole.
Result<std::vector<OldMark>> findOldMarks(OpenDayFile& file, const std::string& key, const LoadedIndex& oldIndex,
                                          std::vector<std::byte>& raw, ScreeningOutcome& outcome) {
    std::vector<OldMark> old;
    const std::int64_t count = file.count();
    const auto it = oldIndex.entries.find(key);
    if (it != oldIndex.entries.end() && trusted(it->second, file.stamp(), oldIndex.writtenNs) &&
        std::ranges::all_of(it->second.marks, [&](std::uint32_t k) { return k >= 1 && k <= count; })) {
        ++outcome.trustedFiles;
        for (std::uint32_t k : it->second.marks) old.push_back({k, true});
        return old;
    }
    ++outcome.scannedFiles;
    if (count > 0)
        if (auto s = file.read(1, count, raw); !s) return s.error();
    for (std::int64_t k = 1; k <= count; ++k) {
        const float mark = le::getF32(raw.data() + (k - 1) * StockDayRecord::kSize + kScreenMarkOffset);
        if (mark > 0) old.push_back({k, mark == 1.0f});
    }
    return old;
}

// The window of the last n records as read for the evaluation; raw keeps its bytes so that
// mark changes inside it go back as one span.
struct ReadWindow {
    std::int64_t first = 0;  // record number of raw's first record; 0 when nothing was read
    std::vector<std::int64_t> hits;
};

// Evaluates one stock with more than n records over its last n; a stock with hits is listed.
Result<ReadWindow> evaluateWindow(OpenDayFile& file, const NameRecord& name, Market market,
                                  const ScreeningSettings& settings, std::size_t window, std::vector<std::byte>& raw,
                                  ScreeningOutcome& outcome) {
    ReadWindow read;
    const std::int64_t count = file.count();
    if (count <= static_cast<std::int64_t>(window)) return read;
    ++outcome.evaluated;
    const std::int64_t firstRecord = count - static_cast<std::int64_t>(window);
    if (auto s = file.read(firstRecord, static_cast<std::int64_t>(window) + 1, raw); !s) return s.error();
    read.first = firstRecord;
    std::vector<StockDayRecord> records;
    records.reserve(window + 1);
    for (std::size_t i = 0; i <= window; ++i)
        records.push_back(StockDayRecord::decode(std::span<const std::byte, StockDayRecord::kSize>(
            raw.data() + i * StockDayRecord::kSize, StockDayRecord::kSize)));
    const auto positions = evaluateStock(settings, records, window);
    if (positions.empty()) return read;
    ScreenedStock stock;
    stock.entry = ResultRecord::fromName(market, name);
    for (std::size_t pos : positions) {
        stock.recordNumbers.push_back(firstRecord + static_cast<std::int64_t>(pos));
        stock.dates.push_back(records[pos].Date);
    }
    read.hits = stock.recordNumbers;
    outcome.listed.push_back(std::move(stock));
    return read;
}

// Brings a file from its old marks to the new ones: the bytes come out as if every old mark
// were cleared and every hit then marked. Changes inside the window just read go back as one
// span of those records (their other bytes as read); the rare old mark before the window (the
// file grew, or the window was longer) is written on its own.
Status rewriteMarks(OpenDayFile& file, const std::vector<OldMark>& old, const ReadWindow& window,
                    std::vector<std::byte>& raw, OldIndexRetirement& retirement) {
    std::int64_t lo = 0, hi = -1;
    auto change = [&](std::int64_t k, float value) -> Status {
        if (auto s = retirement.beforeFirstChange(); !s) return s;
        if (window.first > 0 && k >= window.first) {
            le::putF32(raw.data() + (k - window.first) * StockDayRecord::kSize + kScreenMarkOffset, value);
            lo = hi < lo ? k : std::min(lo, k);
            hi = std::max(hi, k);
            return success();
        }
        return file.writeMark(k, value);
    };
    for (const OldMark& m : old)
        if (!std::ranges::binary_search(window.hits, m.record))
            if (auto s = change(m.record, 0.0f); !s) return s;
    for (std::int64_t k : window.hits) {
        const auto it = std::ranges::lower_bound(old, k, {}, &OldMark::record);
        if (it != old.end() && it->record == k && it->exactOne) continue;
        if (auto s = change(k, 1.0f); !s) return s;
    }
    if (hi < lo) return success();
    const auto span = std::span(raw).subspan(static_cast<std::size_t>(lo - window.first) * StockDayRecord::kSize,
                                             static_cast<std::size_t>(hi - lo + 1) * StockDayRecord::kSize);
    return file.writeRecords(lo, span);
}

// True when the new index would come out the same as the old one; it is then left as it is
// (and keeps its age).
bool indexUnchanged(const LoadedIndex& oldIndex, const MarkIndex& newIndex, bool wroteMarks) {
    return oldIndex.writtenNs != 0 && !wroteMarks && oldIndex.entries.size() == newIndex.size() &&
           std::ranges::all_of(newIndex, [&](const auto& kv) {
               const auto it = oldIndex.entries.find(kv.first);
               return it != oldIndex.entries.end() && it->second.stamp == kv.second.stamp &&
                      it->second.marks == kv.second.marks &&
                      trusted(it->second, kv.second.stamp, oldIndex.writtenNs);
           });
}

// The index may only outlive a crash together with the marks it describes: the marks written
// in place are flushed before the index names them. Should that fail, no index is left and the
// next run reads every file.
Status saveIndex(const fs::path& indexPath, const MarkIndex& newIndex, bool wroteMarks, int dirFd) {
    if (wroteMarks && ::syncfs(dirFd) != 0) {
        std::error_code ec;
        fs::remove(indexPath, ec);
        return success();
    }
    return writeIndex(indexPath, newIndex);
}

// The market's day directory, held open for the whole run so day files open relative to it.
struct DayDirectory {
    explicit DayDirectory(const fs::path& path) : fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {}
    DayDirectory(const DayDirectory&) = delete;
    DayDirectory& operator=(const DayDirectory&) = delete;
    ~DayDirectory() {
        if (fd >= 0) ::close(fd);
    }
    int fd;
};

Status writeListOf(const fs::path& listPath, const ScreeningOutcome& outcome) {
    std::vector<ResultRecord> list;
    list.reserve(outcome.listed.size());
    for (const auto& s : outcome.listed) list.push_back(s.entry);
    return writeResultList(listPath, list);
}

}  // namespace

Refusable<RunPlan> planRun(const Formula& formula) {
    RunPlan plan;
    plan.window = searchWindow(formula);
    if (plan.window.n < 1 || plan.window.n > 255)
        return formulaMessage(FormulaMessage::WindowOutOfRange, {std::to_string(plan.window.n)});
    if (auto bad = operandRefusals(formula); !bad.empty()) return bad;
    auto settings = compileFormula(formula);
    if (!settings) return settings.refusals();
    plan.settings = *settings;
    return plan;
}

fs::path markIndexPath(const fs::path& appDir, Market market) {
    return appDir / (std::string("hfxgbj_") + marketTag(market) + ".idx");
}

namespace {

// One run over a market: the state its steps share while the stocks go by in name-table order.
class ScreeningPass {
public:
    ScreeningPass(const fs::path& appDir, Market market, const ScreeningSettings& settings, std::size_t window,
                  ScreeningOptions options, std::size_t stocks)
        : m_store(appDir), m_market(market), m_settings(settings), m_window(window), m_options(options),
          m_indexPath(markIndexPath(appDir, market)),
          // A run that stops half-way leaves the old index behind: every file it wrote to has a
          // newer status-change time than the index, so those entries are not trusted again.
          m_oldIndex(options.useMarkIndex ? readIndex(m_indexPath) : LoadedIndex{}),
          m_retirement(appDir, m_indexPath, m_oldIndex.writtenNs != 0), m_dayDir(m_store.dayDirPath(market)) {
        std::error_code ec;
        if (!options.useMarkIndex) fs::remove(m_indexPath, ec);
        m_newIndex.reserve(stocks);
    }

    // Clears the stock's old marks, evaluates its window and marks its hit days.
    Status screen(const NameRecord& name) {
        const auto path = m_store.dayFilePath(m_market, name.code());
        if (!path || m_dayDir.fd < 0) return success();  // no day directory: no day files
        const std::string key = path->filename().string();
        const bool first = !m_done.contains(key);
        auto opened = OpenDayFile::open(m_dayDir.fd, *path, first);
        if (!opened) return opened.error();
        if (!*opened) return success();  // no day file: nothing to clear or evaluate
        m_done.insert(key);
        OpenDayFile& file = **opened;

        std::vector<OldMark> old;
        if (first) {
            auto found = findOldMarks(file, key, m_oldIndex, m_raw, m_outcome);
            if (!found) return found.error();
            old = std::move(*found);
        }
        auto read = evaluateWindow(file, name, m_market, m_settings, m_window, m_raw, m_outcome);
        if (!read) return read.error();
        if (!first) return success();  // the same file under a second name: its marks are already final
        if (auto s = rewriteMarks(file, old, *read, m_raw, m_retirement); !s) return s;
        if (file.written()) m_wroteMarks = true;
        return remember(key, file, read->hits);
    }

    // Writes the result list and the new mark index.
    Result<ScreeningOutcome> finish(std::int64_t stocks) {
        m_outcome.stocks = stocks;
        if (auto s = writeListOf(m_store.appFilePath(kResultListFileName), m_outcome); !s) return s.error();
        if (m_options.useMarkIndex && !indexUnchanged(m_oldIndex, m_newIndex, m_wroteMarks))
            if (auto s = saveIndex(m_indexPath, m_newIndex, m_wroteMarks, m_dayDir.fd); !s) return s.error();
        return std::move(m_outcome);
    }

private:
    Status remember(const std::string& key, OpenDayFile& file, const std::vector<std::int64_t>& hits) {
        if (!m_options.useMarkIndex) return success();
        auto stamp = file.finalStamp();
        if (!stamp) return stamp.error();
        IndexEntry entry{*stamp, {}};
        for (std::int64_t k : hits) entry.marks.push_back(static_cast<std::uint32_t>(k));
        m_newIndex[key] = std::move(entry);
        return success();
    }

    const Store m_store;
    const Market m_market;
    const ScreeningSettings& m_settings;
    const std::size_t m_window;
    const ScreeningOptions m_options;
    const fs::path m_indexPath;
    const LoadedIndex m_oldIndex;
    OldIndexRetirement m_retirement;
    const DayDirectory m_dayDir;
    MarkIndex m_newIndex;
    std::unordered_set<std::string> m_done;  // day files already brought to their final marks in this run
    bool m_wroteMarks = false;               // some day file was written in place
    std::vector<std::byte> m_raw;
    ScreeningOutcome m_outcome;
};

}  // namespace

Result<ScreeningOutcome> runScreening(const fs::path& appDir, Market market, const ScreeningSettings& settings,
                                      long long n, const std::function<void()>& yield, ScreeningOptions options) {
    if (n < 1 || n > 255) return refused("查找天数必须在1到255之间，现为" + std::to_string(n) + "天");
    const Store store(appDir);
    const fs::path namePath = store.nameTablePath(market);
    std::error_code ec;
    if (!fs::exists(namePath, ec)) {
        if (auto s = writeResultList(store.appFilePath(kResultListFileName), {}); !s) return s.error();
        return ScreeningOutcome{};
    }
    auto names = readNameTable(namePath);
    if (!names) return names.error();
    ScreeningPass pass(appDir, market, settings, static_cast<std::size_t>(n), options, names->size());
    for (const NameRecord& name : *names) {
        if (yield) yield();
        if (auto s = pass.screen(name); !s) return s.error();
    }
    return pass.finish(static_cast<std::int64_t>(names->size()));
}

}  // namespace hf
