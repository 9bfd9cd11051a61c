#include "query/screening_run.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

#include "base/le.h"
#include "query/formula_book.h"
#include "store/file_handle.h"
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
// it has none. records is the run's scratch for the decoded days, kept from stock to stock.
std::optional<ScreenedStock> evaluateRecords(std::span<const std::byte> raw, std::int64_t firstRecord,
                                             std::int64_t count, const NameRecord& name, Market market,
                                             const StockScreen& screen, std::vector<StockDayRecord>& records) {
    const std::size_t read = raw.size() / StockDayRecord::kSize;
    records.resize(read);
    for (std::size_t i = 0; i < read; ++i)
        records[i] = StockDayRecord::decode(std::span<const std::byte, StockDayRecord::kSize>(
            raw.data() + i * StockDayRecord::kSize, StockDayRecord::kSize));
    const auto positions = screen.hitDays(records, count, name.code());
    if (positions.empty()) return std::nullopt;
    ScreenedStock stock;
    stock.entry = ResultRecord::fromName(market, name);
    for (std::size_t pos : positions) {
        stock.recordNumbers.push_back(firstRecord + static_cast<std::int64_t>(pos));
        stock.dates.push_back(records[pos].Date);
    }
    return stock;
}

// Evaluates one stock over the newest records the screen asks for; a stock with hits is listed.
Result<ReadWindow> evaluateWindow(const DayFile& file, const NameRecord& name, Market market, const StockScreen& screen,
                                  std::vector<std::byte>& raw, std::vector<StockDayRecord>& records,
                                  ScreeningOutcome& outcome) {
    ReadWindow read;
    const std::int64_t count = file.count();
    const std::int64_t wanted = std::min(count, screen.recordsToRead(count, name.code()));
    if (wanted <= 0) return read;
    ++outcome.evaluated;
    const std::int64_t firstRecord = count - wanted + 1;
    if (auto s = file.readWindow(firstRecord, wanted, raw); !s) return s.error();
    read.first = firstRecord;
    auto stock = evaluateRecords(raw, firstRecord, count, name, market, screen, records);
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

namespace {

// One run over a market: the state its steps share while the stocks go by in name-table order.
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

    // Clears the stock's old marks, evaluates its window and marks its hit days.
    Status screen(const NameRecord& name) {
        const auto path = m_store.dayFilePath(m_market, name.code());
        if (!path || !m_dayDir) return success();  // no day directory: no day files
        const std::string key = path->filename().string();
        const bool first = !m_done.contains(key);
        if (first && screenFromSummary(name, key, *path)) return success();
        auto opened = DayFile::openForMarks(*m_dayDir, *path);
        if (!opened) return opened.error();
        if (!*opened) return success();  // no day file: nothing to clear or evaluate
        m_done.insert(key);
        DayFile& file = **opened;

        std::vector<OldMark> old;
        if (first) {
            auto found = findOldMarks(file, key, m_oldIndex, m_raw, m_outcome);
            if (!found) return found.error();
            old = std::move(*found);
        }
        auto read = evaluateWindow(file, name, m_market, m_screen, m_raw, m_records, m_outcome);
        if (!read) return read.error();
        if (!first) return success();  // the same file under a second name: its marks are already final
        if (auto s = rewriteMarks(file, old, *read, m_raw, m_retirement); !s) return s;
        if (file.written()) m_wroteMarks = true;
        const auto window = read->first > 0 ? std::span<const std::byte>(m_raw) : std::span<const std::byte>();
        return remember(key, file, read->hits, window);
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
    // Screens a stock without opening its day file: its old marks from the trusted mark index,
    // its window from the trusted summary. Taken only when the new hits are exactly the old
    // marks, so that nothing is to be written; false leaves the stock to its file.
    bool screenFromSummary(const NameRecord& name, const std::string& key, const fs::path& path) {
        if (!m_useSummary || !m_dayDir) return false;
        const auto it = m_oldIndex.entries.find(key);
        if (it == m_oldIndex.entries.end()) return false;
        const auto st = m_dayDir->statAt(path);
        if (!st || !S_ISREG(st->st_mode)) return false;
        const FileStamp now = FileStamp::of(*st);
        if (!MarkIndex::trusted(it->second, now, m_oldIndex.writtenNs)) return false;
        const auto held = m_oldSummary.held(key, now);
        if (!held) return false;
        const std::int64_t count = now.size / static_cast<std::int64_t>(StockDayRecord::kSize);
        const std::int64_t wanted = std::min(count, m_screen.recordsToRead(count, name.code()));
        const bool evaluated = wanted > 0;
        const std::size_t needed = evaluated ? static_cast<std::size_t>(wanted) * StockDayRecord::kSize : 0;
        if (evaluated && held->size() < needed) return false;
        std::optional<ScreenedStock> stock;
        if (evaluated)
            stock = evaluateRecords(held->last(needed), count - wanted + 1, count, name, m_market, m_screen, m_records);
        const std::vector<std::uint32_t>& marks = it->second.marks;
        const std::size_t hits = stock ? stock->recordNumbers.size() : 0;
        if (hits != marks.size() ||
            (stock && !std::ranges::equal(stock->recordNumbers, marks, [](std::int64_t k, std::uint32_t m) {
                 return k == static_cast<std::int64_t>(m);
             })))
            return false;
        ++m_outcome.trustedFiles;
        ++m_outcome.summarizedFiles;
        if (evaluated) ++m_outcome.evaluated;
        if (stock) m_outcome.listed.push_back(std::move(*stock));
        m_done.insert(key);
        m_newIndex[key] = MarkIndexEntry{now, marks};
        m_newSummary.keep(key, now, *held);
        ++m_summaryKept;
        return true;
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
    std::unordered_set<std::string> m_done;  // day files already brought to their final marks in this run
    bool m_wroteMarks = false;               // some day file was written in place
    const fs::path m_summaryPath;
    const bool m_useSummary;
    const WindowSummary m_oldSummary;
    WindowSummaryBuilder m_newSummary;
    std::size_t m_summaryKept = 0;  // entries of m_newSummary kept from m_oldSummary as they were
    std::vector<std::byte> m_raw;
    std::vector<StockDayRecord> m_records;
    ScreeningOutcome m_outcome;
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
    for (const NameRecord& name : *names) {
        if (yield) yield();
        if (auto s = pass.screen(name); !s) return s.error();
    }
    return pass.finish(static_cast<std::int64_t>(names->size()));
}

}  // namespace hf
