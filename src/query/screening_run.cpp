#include "query/screening_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "base/file_handle.h"
#include "base/le.h"
#include "base/ordered_pipeline.h"
#include "query/formula_book.h"
#include "store/mark_index.h"
#include "store/read_ahead.h"
#include "store/record_file.h"
#include "store/store.h"
#include "store/window_summary.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

// A record holding a mark of an earlier run: ScreenMark above 0; exactOne when it already
// holds the value a new mark writes.
struct OldMark {
    std::int64_t record;
    bool exactOne;
};

// The marks an earlier run left in a file: every record read in bounded chunks, the holes of
// a sparse file skipped (they hold no mark).
Status collectOldMarks(const DayFile& file, std::vector<std::byte>& raw, std::vector<OldMark>& old) {
    constexpr std::int64_t kChunk = 8192;
    const std::int64_t count = file.count();
    for (std::int64_t k = 1; k <= count;) {
        k = file.nextRecordWithData(k);
        if (k > count) break;
        const std::int64_t n = std::min(kChunk, count - k + 1);
        if (auto s = file.readWindow(k, n, raw); !s) return s;
        for (std::int64_t i = 0; i < n; ++i) {
            const float mark = le::getF32(raw.data() + i * StockDayRecord::kSize + kScreenMarkOffset);
            if (mark > 0) old.push_back({k + i, mark == 1.0f});
        }
        k += n;
    }
    return success();
}

// The index of the previous run is removed for good before the first mark changes: a crash
// must not leave it naming a file whose marks reached the disk while its new change time did not.
class OldIndexRetirement {
public:
    OldIndexRetirement(fs::path indexPath, bool present) : m_indexPath(std::move(indexPath)), m_done(!present) {}

    Status beforeFirstChange() {
        if (m_done) return success();
        m_done = true;
        return retireMarkIndex(m_indexPath);
    }

private:
    fs::path m_indexPath;
    bool m_done;
};

// The marks the previous run left in one file: from the index where its entry is trusted,
// else by reading the file.
Result<std::vector<OldMark>> findOldMarks(const DayFile& file, const std::string& key, const MarkIndex& oldIndex,
                                          std::vector<std::byte>& raw, ScreeningOutcome& outcome) {
    std::vector<OldMark> old;
    const std::int64_t count = file.count();
    const auto it = oldIndex.entries.find(key);
    if (it != oldIndex.entries.end() && MarkIndex::trusted(it->second, file.openedStamp(), oldIndex.writtenNs) &&
        std::ranges::all_of(it->second.marks, [&](std::uint32_t k) { return k >= 1 && k <= count; })) {
        ++outcome.trustedFiles;
        for (std::uint32_t k : it->second.marks) old.push_back({k, true});
        return old;
    }
    ++outcome.scannedFiles;
    if (auto s = collectOldMarks(file, raw, old); !s) return s.error();
    return old;
}

// The window of the last n records as read for the evaluation; raw keeps its bytes so that
// mark changes inside it go back as one span.
struct ReadWindow {
    std::int64_t first = 0;  // record number of raw's first record; 0 when nothing was read
    std::vector<std::int64_t> hits;
};

// The hit days of a stock over the records read (the file's newest, of count); nothing when
// it has none.
std::optional<ScreenedStock> evaluateRecords(std::span<const std::byte> raw, std::int64_t firstRecord,
                                             std::int64_t count, const NameRecord& name, Market market,
                                             const StockScreen& screen) {
    const auto positions = screen.hitDaysOfStored(raw, count, name.code());
    if (positions.empty()) return std::nullopt;
    ScreenedStock stock;
    stock.entry = ResultRecord::fromName(market, name);
    for (std::size_t pos : positions) {
        stock.recordNumbers.push_back(firstRecord + static_cast<std::int64_t>(pos));
        stock.dates.push_back(le::getI32(raw.data() + pos * StockDayRecord::kSize));  // Date, the record's first field
    }
    return stock;
}

// Evaluates one stock over the newest records the screen asks for; a stock with hits is listed.
Result<ReadWindow> evaluateWindow(const DayFile& file, const NameRecord& name, Market market, const StockScreen& screen,
                                  std::vector<std::byte>& raw, ScreeningOutcome& outcome) {
    ReadWindow read;
    const std::int64_t count = file.count();
    const std::int64_t wanted = std::min(count, screen.recordsToRead(count, name.code()));
    if (wanted <= 0) return read;
    ++outcome.evaluated;
    const std::int64_t firstRecord = count - wanted + 1;
    if (auto s = file.readWindow(firstRecord, wanted, raw); !s) return s.error();
    read.first = firstRecord;
    auto stock = evaluateRecords(raw, firstRecord, count, name, market, screen);
    if (!stock) return read;
    read.hits = stock->recordNumbers;
    outcome.listed.push_back(std::move(*stock));
    return read;
}

// Brings a file from its old marks to the new ones: the bytes come out as if every old mark
// were cleared and every hit then marked. Changes inside the window just read go back as one
// span of those records (their other bytes as read); the rare old mark before the window (the
// file grew, or the window was longer) is written on its own.
Status rewriteMarks(DayFile& file, const std::vector<OldMark>& old, const ReadWindow& window,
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
        std::array<std::byte, 4> bytes;
        le::putF32(bytes.data(), value);
        return file.writeFieldInPlace(k, kScreenMarkOffset, bytes);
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
    return file.writeInPlace(lo, span);
}

// True when the new index would come out the same as the old one; it is then left as it is
// (and keeps its age).
bool indexUnchanged(const MarkIndex& oldIndex, const MarkIndexEntries& newIndex, bool wroteMarks) {
    return oldIndex.writtenNs != 0 && !wroteMarks && oldIndex.entries.size() == newIndex.size() &&
           std::ranges::all_of(newIndex, [&](const auto& kv) {
               const auto it = oldIndex.entries.find(kv.first);
               return it != oldIndex.entries.end() && it->second.stamp == kv.second.stamp &&
                      it->second.marks == kv.second.marks &&
                      MarkIndex::trusted(it->second, kv.second.stamp, oldIndex.writtenNs);
           });
}

// The index may only outlive a crash together with the marks it describes: the marks written
// in place are flushed before the index names them. Should that fail, no index is left and the
// next run reads every file.
Status saveIndex(const fs::path& indexPath, const MarkIndexEntries& newIndex, bool wroteMarks,
                 const DirHandle* dayDir) {
    if (wroteMarks && dayDir && !dayDir->syncFileSystem()) return removeFile(indexPath);
    return writeMarkIndex(indexPath, newIndex);
}

Status writeListOf(const fs::path& listPath, const ScreeningOutcome& outcome) {
    std::vector<ResultRecord> list;
    list.reserve(outcome.listed.size());
    for (const auto& s : outcome.listed) list.push_back(s.entry);
    return writeResultList(listPath, list);
}

}  // namespace

std::vector<std::size_t> StockScreen::hitDaysOfStored(std::span<const std::byte> records, std::int64_t count,
                                                      std::string_view code) const {
    // The decoded days are needed only while a stock is evaluated: one buffer per thread.
    thread_local std::vector<StockDayRecord> days;
    days.resize(records.size() / StockDayRecord::kSize);
    for (std::size_t i = 0; i < days.size(); ++i)
        days[i] = StockDayRecord::decode(std::span<const std::byte, StockDayRecord::kSize>(
            records.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    return hitDays(days, count, code);
}

Result<RunPlan> planRun(const Formula& formula) {
    RunPlan plan;
    plan.window = searchWindow(formula);
    if (plan.window.n < 1 || plan.window.n > 255)
        return formulaRefusal(FormulaMessage::WindowOutOfRange, {std::to_string(plan.window.n)});
    if (auto operands = operandRefusals(formula); !operands) return operands.error();
    auto settings = compileFormula(formula);
    if (!settings) return settings.error();
    plan.settings = *settings;
    return plan;
}

namespace {

// Stocks are read and evaluated ahead of the one whose marks are being written, handed over in
// batches: enough to keep the workers busy, few enough that the windows held (mostly tens of KB
// each) stay small. A small market is cut finer so that every worker has some of it.
constexpr std::size_t kBatchesPreparedAhead = 8;
std::size_t stocksPerBatch(std::size_t stocks, std::size_t threads) {
    return std::clamp<std::size_t>(stocks / (std::max<std::size_t>(threads, 1) * kBatchesPreparedAhead), 1, 16);
}

// Byte buffers shared by the threads of a run.
class BufferPool {
public:
    std::vector<std::byte> take() {
        std::lock_guard lock(m_mutex);
        if (m_free.empty()) return {};
        std::vector<std::byte> buffer = std::move(m_free.back());
        m_free.pop_back();
        return buffer;
    }
    void give(std::vector<std::byte> buffer) {
        std::lock_guard lock(m_mutex);
        m_free.push_back(std::move(buffer));
    }

private:
    std::mutex m_mutex;
    std::vector<std::vector<std::byte>> m_free;
};

// A stock's day file as the run plans it: where it is, and whether an earlier name of the
// name table (the same file under a second name) already brings it to its final marks.
struct PlannedFile {
    std::optional<fs::path> path;
    std::string key;  // the file's name: the key of the mark index and the window summary
    bool first = true;
};

// A stock screened from the window summary without opening its day file.
struct SummaryScreen {
    FileStamp now;
    const std::vector<std::uint32_t>* marks = nullptr;  // its old marks, which stay as they are
    std::span<const std::byte> held;
    std::optional<ScreenedStock> stock;
    bool evaluated = false;
};

// What can be done for a stock before its turn, reading only: the summary checked, or the day
// file opened, its old marks found and its window read and evaluated. Nothing is written.
struct PreparedStock {
    enum class Route { Nothing, Summary, File, AtItsTurn };
    Route route = Route::Nothing;
    std::optional<Error> error;
    SummaryScreen summary;
    std::optional<DayFile> file;
    std::vector<OldMark> old;
    ReadWindow read;
    std::vector<std::byte> raw;
    ScreeningOutcome counts;  // this stock's share of the run's counters and listed stocks
};

// One run over a market: the state its steps share while the stocks go by in name-table order.
// Stocks are prepared (read and evaluated) ahead on worker threads; each is then finished
// (marks written, remembered for the index) on the calling thread in name-table order, so the
// files and lists come out as from one stock after another.
class ScreeningPass {
public:
    ScreeningPass(const fs::path& appDir, Market market, const StockScreen& screen, ScreeningOptions options,
                  std::size_t stocks, std::optional<DirHandle> dayDir)
        : m_store(appDir),
          m_market(market),
          m_screen(screen),
          m_options(options),
          m_indexPath(markIndexPath(appDir, market)),
          // A run that stops half-way leaves the old index behind: every file it wrote to has a
          // newer status-change time than the index, so those entries are not trusted again.
          m_oldIndex(options.useMarkIndex ? readMarkIndex(m_indexPath) : MarkIndex{}),
          m_retirement(m_indexPath, m_oldIndex.writtenNs != 0),
          m_dayDir(std::move(dayDir)),
          m_summaryPath(windowSummaryPath(appDir, market)),
          // Longer windows would make the summary large; they read every window from its file.
          m_useSummary(options.useMarkIndex && screen.summaryRecords() > 0 &&
                       screen.summaryRecords() <= kWindowSummaryMaxRecords),
          m_oldSummary(m_useSummary ? WindowSummary::read(m_summaryPath) : WindowSummary{}) {
        m_newIndex.reserve(stocks);
    }

    // Where each stock's day file is, in name-table order.
    std::vector<PlannedFile> plan(std::span<const NameRecord> names) const {
        std::vector<PlannedFile> planned(names.size());
        std::unordered_set<std::string> seen;
        for (std::size_t i = 0; i < names.size(); ++i) {
            planned[i].path = m_store.dayFilePath(m_market, names[i].code());
            if (!planned[i].path) continue;
            planned[i].key = planned[i].path->filename().string();
            planned[i].first = seen.insert(planned[i].key).second;
        }
        return planned;
    }

    // Reads what the stock's turn needs. A second name of a file waits for its turn: the file's
    // marks must be final before it is read again.
    PreparedStock prepare(const NameRecord& name, const PlannedFile& planned) const {
        PreparedStock work;
        if (!planned.path || !m_dayDir) return work;  // no day directory: no day files
        if (!planned.first) {
            work.route = PreparedStock::Route::AtItsTurn;
            return work;
        }
        return readStock(name, planned);
    }

    // Clears the stock's old marks and marks its hit days.
    Status complete(const NameRecord& name, const PlannedFile& planned, PreparedStock& work) {
        if (work.route == PreparedStock::Route::AtItsTurn) work = readStock(name, planned);
        if (work.error) return *work.error;
        addCounts(work.counts);
        switch (work.route) {
            case PreparedStock::Route::Summary:
                keepSummary(planned.key, work.summary);
                return success();
            case PreparedStock::Route::File:
                break;
            default:
                return success();
        }
        if (!planned.first) return success();  // the same file under a second name: its marks are already final
        DayFile& file = *work.file;
        if (auto s = rewriteMarks(file, work.old, work.read, work.raw, m_retirement); !s) return s;
        if (file.written()) m_wroteMarks = true;
        const auto window = work.read.first > 0 ? std::span<const std::byte>(work.raw) : std::span<const std::byte>();
        auto s = remember(planned.key, file, work.read.hits, window);
        m_buffers.give(std::move(work.raw));
        return s;
    }

    bool usesSummary() const { return m_useSummary; }

    // Writes the result list and the new mark index.
    Result<ScreeningOutcome> finish(std::int64_t stocks) {
        m_outcome.stocks = stocks;
        if (auto s = writeListOf(m_store.appFilePath(kResultListFileName), m_outcome); !s) return s.error();
        if (m_options.useMarkIndex && !indexUnchanged(m_oldIndex, m_newIndex, m_wroteMarks))
            if (auto s = saveIndex(m_indexPath, m_newIndex, m_wroteMarks, m_dayDir ? &*m_dayDir : nullptr); !s)
                return s.error();
        // Every entry kept as it was, none gone: the stored summary stands (and keeps its age).
        const bool summaryUnchanged =
            m_summaryKept == m_newSummary.size() && m_newSummary.size() == m_oldSummary.size();
        if (m_useSummary && !summaryUnchanged)
            if (auto s = m_newSummary.write(m_summaryPath); !s) return s.error();
        return std::move(m_outcome);
    }

private:
    // The stock's turn prepared from the summary where it serves, else from its day file.
    PreparedStock readStock(const NameRecord& name, const PlannedFile& planned) const {
        PreparedStock work;
        work.raw = m_buffers.take();
        if (planned.first)
            if (auto summary = screenFromSummary(name, planned.key, *planned.path)) {
                work.route = PreparedStock::Route::Summary;
                work.summary = std::move(*summary);
                return work;
            }
        auto opened = DayFile::openForMarks(*m_dayDir, *planned.path);
        if (!opened) {
            work.error = opened.error();
            return work;
        }
        if (!*opened) return work;  // no day file: nothing to clear or evaluate
        work.route = PreparedStock::Route::File;
        work.file.emplace(std::move(**opened));
        if (planned.first) {
            auto found = findOldMarks(*work.file, planned.key, m_oldIndex, work.raw, work.counts);
            if (!found) {
                work.error = found.error();
                return work;
            }
            work.old = std::move(*found);
        }
        auto read = evaluateWindow(*work.file, name, m_market, m_screen, work.raw, work.counts);
        if (!read) {
            work.error = read.error();
            return work;
        }
        work.read = std::move(*read);
        return work;
    }

    void addCounts(ScreeningOutcome& counts) {
        m_outcome.evaluated += counts.evaluated;
        m_outcome.scannedFiles += counts.scannedFiles;
        m_outcome.trustedFiles += counts.trustedFiles;
        m_outcome.summarizedFiles += counts.summarizedFiles;
        for (ScreenedStock& s : counts.listed) m_outcome.listed.push_back(std::move(s));
    }

    // A stock screened without opening its day file: its old marks from the trusted mark index,
    // its window from the trusted summary. Taken only when the new hits are exactly the old
    // marks, so that nothing is to be written; nothing leaves the stock to its file.
    std::optional<SummaryScreen> screenFromSummary(const NameRecord& name, const std::string& key,
                                                   const fs::path& path) const {
        if (!m_useSummary || !m_dayDir) return std::nullopt;
        const auto it = m_oldIndex.entries.find(key);
        if (it == m_oldIndex.entries.end()) return std::nullopt;
        const auto st = m_dayDir->statAt(path);
        if (!st || !S_ISREG(st->st_mode)) return std::nullopt;
        SummaryScreen screened;
        screened.now = FileStamp::of(*st);
        if (!MarkIndex::trusted(it->second, screened.now, m_oldIndex.writtenNs)) return std::nullopt;
        const auto held = m_oldSummary.held(key, screened.now);
        if (!held) return std::nullopt;
        const std::int64_t count = screened.now.size / static_cast<std::int64_t>(StockDayRecord::kSize);
        const std::int64_t wanted = std::min(count, m_screen.recordsToRead(count, name.code()));
        screened.evaluated = wanted > 0;
        const std::size_t needed = screened.evaluated ? static_cast<std::size_t>(wanted) * StockDayRecord::kSize : 0;
        if (screened.evaluated && held->size() < needed) return std::nullopt;
        if (screened.evaluated)
            screened.stock = evaluateRecords(held->last(needed), count - wanted + 1, count, name, m_market, m_screen);
        const std::vector<std::uint32_t>& marks = it->second.marks;
        const std::size_t hits = screened.stock ? screened.stock->recordNumbers.size() : 0;
        if (hits != marks.size() || (screened.stock && !std::ranges::equal(screened.stock->recordNumbers, marks,
                                                                           [](std::int64_t k, std::uint32_t m) {
                                                                               return k == static_cast<std::int64_t>(m);
                                                                           })))
            return std::nullopt;
        screened.marks = &marks;
        screened.held = *held;
        return screened;
    }

    void keepSummary(const std::string& key, SummaryScreen& screened) {
        ++m_outcome.trustedFiles;
        ++m_outcome.summarizedFiles;
        if (screened.evaluated) ++m_outcome.evaluated;
        if (screened.stock) m_outcome.listed.push_back(std::move(*screened.stock));
        m_newIndex[key] = MarkIndexEntry{screened.now, *screened.marks};
        m_newSummary.keep(key, screened.now, screened.held);
        ++m_summaryKept;
    }

    Status remember(const std::string& key, const DayFile& file, const std::vector<std::int64_t>& hits,
                    std::span<const std::byte> window) {
        if (!m_options.useMarkIndex) return success();
        auto stamp = file.written() ? file.stamp() : Result<FileStamp>(file.openedStamp());
        if (!stamp) return stamp.error();
        MarkIndexEntry entry{*stamp, {}};
        for (std::int64_t k : hits) entry.marks.push_back(static_cast<std::uint32_t>(k));
        m_newIndex[key] = std::move(entry);
        if (m_useSummary) m_newSummary.add(key, *stamp, window);
        return success();
    }

    const Store m_store;
    const Market m_market;
    const StockScreen& m_screen;
    const ScreeningOptions m_options;
    const fs::path m_indexPath;
    const MarkIndex m_oldIndex;
    OldIndexRetirement m_retirement;
    const std::optional<DirHandle> m_dayDir;
    MarkIndexEntries m_newIndex;
    bool m_wroteMarks = false;  // some day file was written in place
    const fs::path m_summaryPath;
    const bool m_useSummary;
    const WindowSummary m_oldSummary;
    WindowSummaryBuilder m_newSummary;
    std::size_t m_summaryKept = 0;  // entries of m_newSummary kept from m_oldSummary as they were
    ScreeningOutcome m_outcome;
    // The stocks' read buffers, passed on from stock to stock instead of made anew for each
    // (which would clear and fault in fresh pages every time).
    mutable BufferPool m_buffers;
};

}  // namespace

namespace {

// The fourteen conditions over the window of the last n records (and the record before it).
class FixedConditionScreen final : public StockScreen {
public:
    FixedConditionScreen(const ScreeningSettings& settings, std::size_t n) : m_settings(settings), m_n(n) {}

    std::int64_t recordsToRead(std::int64_t count, std::string_view) const override {
        const auto n = static_cast<std::int64_t>(m_n);
        return count > n ? n + 1 : 0;
    }
    std::vector<std::size_t> hitDays(std::span<const StockDayRecord> records, std::int64_t,
                                     std::string_view) const override {
        return evaluateStock(m_settings, records, m_n);
    }
    std::size_t summaryRecords() const override { return m_n + 1; }
    std::int64_t mostRecordsRead() const override { return static_cast<std::int64_t>(m_n) + 1; }

private:
    const ScreeningSettings& m_settings;
    std::size_t m_n;
};

}  // namespace

Result<ScreeningOutcome> runScreening(const fs::path& appDir, Market market, const ScreeningSettings& settings,
                                      long long n, const std::function<void()>& yield, ScreeningOptions options) {
    if (n < 1 || n > 255) return refused("查找天数必须在1到255之间，现为" + std::to_string(n) + "天");
    return runScreening(appDir, market, FixedConditionScreen(settings, static_cast<std::size_t>(n)), yield, options);
}

Result<ScreeningOutcome> runScreening(const fs::path& appDir, Market market, const StockScreen& screen,
                                      const std::function<void()>& yield, ScreeningOptions options) {
    const Store store(appDir);
    auto names = readNameTable(store.nameTablePath(market));
    if (!names && names.error().kind == Error::Kind::NotFound) {
        if (auto s = writeResultList(store.appFilePath(kResultListFileName), {}); !s) return s.error();
        return ScreeningOutcome{};
    }
    if (!names) return names.error();
    if (!options.useMarkIndex)
        for (const auto& path : {markIndexPath(appDir, market), windowSummaryPath(appDir, market)})
            if (auto s = removeFile(path); !s) return s.error();
    auto dayDir = DirHandle::open(store.dayDirPath(market));
    if (!dayDir && dayDir.error().kind != Error::Kind::NotFound && dayDir.error().sysErrno != ENOTDIR)
        return dayDir.error();
    const bool hasDayDir = static_cast<bool>(dayDir);
    ScreeningPass pass(appDir, market, screen, options, names->size(),
                       dayDir ? std::optional<DirHandle>(std::move(*dayDir)) : std::nullopt);
    // A run without the window summary opens every day file: their newest records are asked
    // for together when they are not cached (a cold start).
    if (!pass.usesSummary() && hasDayDir) readAheadNewestRecords(store, market, *names, screen.mostRecordsRead());
    const std::vector<PlannedFile> planned = pass.plan(*names);
    Status failed = success();
    const std::size_t threads = options.threads.value_or(preparingThreads());
    runInOrder<PreparedStock>(
        names->size(), threads, stocksPerBatch(names->size(), threads), kBatchesPreparedAhead,
        [&](std::size_t i) { return pass.prepare((*names)[i], planned[i]); },
        [&](std::size_t i, PreparedStock& work) {
            if (yield) yield();
            failed = pass.complete((*names)[i], planned[i], work);
            return static_cast<bool>(failed);
        });
    if (!failed) return failed.error();
    return pass.finish(static_cast<std::int64_t>(names->size()));
}

}  // namespace hf
