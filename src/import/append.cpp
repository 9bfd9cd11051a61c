#include "import/append.h"

#include <sys/mman.h>
#include <sys/resource.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/le.h"
#include "base/numbers.h"
#include "import/append_signals.h"
#include "import/import_record.h"
#include "import/source_scan.h"
#include "import/stock_runs.h"
#include "store/day_record.h"
#include "store/extended_files.h"
#include "store/market.h"
#include "store/name_record.h"
#include "store/read_ahead.h"
#include "store/record_file.h"
#include "store/startup.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDaySize = StockDayRecord::kSize;
constexpr std::size_t kImported = StockDayRecord::kImportedSize;
constexpr std::size_t kNoName = SIZE_MAX;  // no name record: the market has no name table

// Trimmed codes of up to 6 bytes as one number: the bytes, and their count in the top byte.
// With upper, ASCII letters count as their capitals.
std::uint64_t codeKey(std::string_view code, bool upper = false) {
    std::uint64_t key = static_cast<std::uint64_t>(code.size()) << 56;
    for (std::size_t i = 0; i < code.size() && i < 6; ++i) {
        auto c = static_cast<unsigned char>(code[i]);
        if (upper && c >= 'a' && c <= 'z') c = static_cast<unsigned char>(c - 'a' + 'A');
        key |= static_cast<std::uint64_t>(c) << (8 * i);
    }
    return key;
}

// One market's name table, held in memory for the whole append and written once.
struct NameTableState {
    bool exists = false;
    fs::path path;
    std::vector<NameRecord> records;
    std::vector<NameRecord> original;
    std::unordered_map<std::uint64_t, std::size_t> byCode;  // codeKey of the trimmed code -> first record
    std::array<std::byte, 2> newReserved{};                 // reserved bytes of the last record
};

// One import record of a stock: its date and its number in the file (from 0).
struct Entry {
    std::int32_t date;
    std::uint32_t index;
};

// The import records of one stock, in file order.
struct StockWork {
    Market market;
    std::string code;  // trimmed code of the first record met
    std::vector<Entry> records;
};

// The market of an import record: its Single equal to 1 or 2 (the import file's vendors deliver
// Shanghai and Shenzhen only; Beijing comes by the daily-bars import). Exactly one bit pattern of a
// Single equals each of them, so the stored bytes are compared as they are.
std::optional<Market> marketOfRecord(const std::byte* rec) {
    const std::uint32_t bits = le::getU32(rec + ImportRecord::kMarketOffset);
    if (bits == 0x3F800000u) return Market::Shanghai;  // 1.0
    if (bits == 0x40000000u) return Market::Shenzhen;  // 2.0
    return std::nullopt;
}

// Memory for the whole import, read into at once. Mapped with every page in place from the
// start, which costs far less than a page fault for each 4 KB of a large file.
class RawBuffer {
public:
    RawBuffer() = default;
    RawBuffer(const RawBuffer&) = delete;
    RawBuffer& operator=(const RawBuffer&) = delete;
    ~RawBuffer() { release(); }

    bool allocate(std::size_t n) {
        release();
        if (n == 0) return true;
        void* p = ::mmap(nullptr, n, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
        if (p == MAP_FAILED) return false;
        m_data = static_cast<std::byte*>(p);
        m_size = n;
        return true;
    }
    std::byte* data() { return m_data; }
    const std::byte* data() const { return m_data; }
    std::size_t size() const { return m_size; }

private:
    void release() {
        if (m_data) ::munmap(m_data, m_size);
        m_data = nullptr;
        m_size = 0;
    }
    std::byte* m_data = nullptr;
    std::size_t m_size = 0;
};

// The append's work on the store, one stock at a time.
class Appender {
public:
    Appender(const fs::path& appDir, const AppendOptions& options) : m_store(appDir), m_options(options) {}

    AppendOutcome run(const fs::path& importPath);

private:
    Status loadImport(const RecordFile& file, const fs::path& importPath);
    std::optional<std::uint32_t> stockOf(const std::byte* rec);
    Status appendHeld();
    Status appendStreamed(const RecordFile& file);
    // A record of a chunk bound for the run: its stock and its 172 stored bytes.
    struct Routed {
        std::uint32_t stock;
        const std::byte* day;
    };
    Status route(std::uint32_t stock, const std::byte* day, std::vector<Routed>& toRun);
    void sendToRuns(std::uint32_t stock, std::vector<Routed>& toRun);
    Status flushPlaced(std::uint32_t stock, std::vector<Routed>& toRun);
    Status flushAllPlaced(std::vector<Routed>& toRun);
    Status readBackStock(StockRuns& runs, StockWork& stock);
    void dropRepeatedDates(StockWork& stock);
    Status loadNameTable(Market market);
    // The name step of one record: renames the stock's record or adds one. Returns the index
    // of the record that holds the code from now on, kNoName when the table does not exist.
    std::size_t nameStep(Market market, std::string_view code, std::string_view name);
    static void renameTo(NameRecord& r, std::string_view name) {
        if (r.nameBytes() != name) r.setNameBytes(name);
    }
    Status writeNameTables();
    Status writeStock(const StockWork& stock);
    void readAheadStoredDays();
    std::vector<Entry> freshDays(const StockWork& stock);
    Status createDayFile(const StockWork& stock, const fs::path& path, std::span<const Entry> fresh);
    Status findInserts(const DayFile& file, std::span<const Entry> earlier, std::vector<std::byte>& stored,
                       std::vector<Entry>& inserts);
    Status appendLater(const StockWork& stock, DayFile& file, std::span<const Entry> later);
    Status rewriteWithInserts(const StockWork& stock, const fs::path& path, std::span<const std::byte> stored,
                              std::span<const Entry> inserts, std::span<const Entry> later);
    Status fileWritten();
    Status ensureDayDirectory(Market market);

    // The 192 stored bytes of day record i of the current source: Date .. MarkCode from the
    // import, the rest zero.
    const std::byte* sourceDay(std::uint32_t i) const { return m_days + std::size_t{i} * m_dayStride; }
    void storedDay(std::uint32_t i, std::byte* out) const {
        std::memcpy(out, sourceDay(i), kImported);
        std::memset(out + kImported, 0, kDaySize - kImported);
    }

    // Copies the stored bytes of the given records, one after another, to out.
    void gather(std::span<const Entry> records, std::byte* out) const {
        // The records lie scattered over the import: ask for each a few steps ahead.
        constexpr std::size_t kAhead = 8;
        for (std::size_t k = 0; k < records.size(); ++k) {
            if (k + kAhead < records.size()) {
                const std::byte* next = sourceDay(records[k + kAhead].index);
                __builtin_prefetch(next);
                __builtin_prefetch(next + 64);
                __builtin_prefetch(next + 128);
            }
            storedDay(records[k].index, out + k * kDaySize);
        }
    }
    Store m_store;
    const AppendOptions& m_options;
    ExtendedDayFiles m_extended;  // day files given new days at their end, for the screening indexes
    AppendSummary m_summary;
    AppendSignals m_signals;
    const std::int32_t m_newestDate = newestStorableDate();
    RawBuffer m_import;  // the whole records of the import file, when it is held whole
    // Where the days of Entry::index lie: the held import, or one stock's days read back.
    const std::byte* m_days = nullptr;
    std::size_t m_dayStride = 0;
    std::array<NameTableState, kMarketCount> m_tables;
    std::array<bool, kMarketCount> m_dirReady{};
    // Every stock of the import in the order first met, found by its code in capitals and
    // market; and each code as spelt with its stock and name record.
    struct Seen {
        std::uint32_t stock;
        std::size_t name;  // kNoName when the market has no name table
        // The code that followed this one last time, and its entry: a file in date order
        // brings the stocks in the same order day after day, so the next lookup is mostly
        // a comparison.
        std::uint64_t nextKey = 0;
        Seen* next = nullptr;
    };
    Seen* m_previousSeen = nullptr;
    std::vector<StockWork> m_stocks;
    std::unordered_map<std::uint64_t, std::uint32_t> m_stockIndex;
    std::unordered_map<std::uint64_t, Seen> m_seen;
    std::vector<std::byte> m_stockDays;  // one stock's days read back from the runs

    // A streamed import writes a new stock's days straight into its new day file, piece by
    // piece in file order, for as long as they come in rising date order (a history file
    // usually does); the first day out of order sends the stock's days to the runs from there
    // on (see route).
    enum class Placing : std::uint8_t { Undecided, Yes, No };
    struct PlacedStock {  // small: one is looked at for every day read
        Placing placing = Placing::Undecided;
        bool created = false;            // its day file exists, written by the placement
        std::int32_t lastDate = 0;       // of the last day placed or waiting
        std::int64_t records = 0;        // days placed or waiting
        std::vector<std::byte> waiting;  // stored days not yet written, 192 bytes each
    };
    std::vector<PlacedStock> m_placed;                  // by stock number
    std::vector<std::optional<DayFile>> m_placedFiles;  // kept open while descriptors allow
    std::vector<std::uint32_t> m_carried;               // stocks whose waiting days went to the run being built
    std::size_t m_waitingBytes = 0;
    std::size_t m_openPlaced = 0;
    std::size_t m_maxOpenPlaced = 0;
    std::int64_t m_placedRecords = 0;
    bool m_skipCount = false;  // the next file written is one the placement counted already
    std::int64_t m_done = 0;
    std::int64_t m_lastReport = -1;

    // Progress in units of import records: reading the file is the first half of the work,
    // writing the store the second.
    void report(std::int64_t units) {
        if (!m_options.progress) return;
        const std::int64_t total = 2 * m_summary.records;
        const std::int64_t step = std::max<std::int64_t>(1, total / 200);
        if (units / step == m_lastReport && units != total) return;
        m_lastReport = units / step;
        m_options.progress(units, total);
    }
};

NameTableState& tableOf(std::array<NameTableState, kMarketCount>& tables, Market m) { return tables[marketIndex(m)]; }

Status Appender::loadImport(const RecordFile& file, const fs::path& importPath) {
    if (m_summary.records > std::int64_t{UINT32_MAX}) return ioError(importPath, "无法读取", EFBIG);
    if (!m_import.allocate(static_cast<std::size_t>(m_summary.records) * ImportRecord::kSize))
        return ioError(importPath, "无法读取", ENOMEM);
    // Read in large blocks so that progress shows while a big file comes in.
    constexpr std::int64_t kBlock = (std::int64_t{16} << 20) / ImportRecord::kSize;
    for (std::int64_t done = 0; done < m_summary.records;) {
        const std::int64_t n = std::min(kBlock, m_summary.records - done);
        const std::span<std::byte> into(m_import.data() + static_cast<std::size_t>(done) * ImportRecord::kSize,
                                        static_cast<std::size_t>(n) * ImportRecord::kSize);
        if (auto s = file.read(done + 1, n, into); !s) return s;
        file.readAhead(done + n + 1, std::min(kBlock, m_summary.records - done - n));
        done += n;
        report(done);
    }
    // An empty import allocates nothing: no offset into a null buffer.
    if (m_summary.records > 0) m_days = m_import.data() + ImportRecord::kDayOffset;
    m_dayStride = ImportRecord::kSize;
    return success();
}

Status Appender::loadNameTable(Market market) {
    NameTableState& t = tableOf(m_tables, market);
    t.path = m_store.nameTablePath(market);
    auto records = readNameTable(t.path);
    if (!records) {
        // A market without a name table (start-up reports a directory in its place) takes no
        // name step.
        const Error& e = records.error();
        if (e.kind == Error::Kind::NotFound || e.sysErrno == EISDIR) return success();
        return e;
    }
    t.exists = true;
    t.records = std::move(*records);
    t.original = t.records;
    for (std::size_t i = 0; i < t.records.size(); ++i) t.byCode.emplace(codeKey(t.records[i].codeBytes()), i);
    if (!t.records.empty()) {
        t.newReserved = {t.records.back().reservedFirst(), t.records.back().reservedLast()};
    }
    return success();
}

std::size_t Appender::nameStep(Market market, std::string_view code, std::string_view name) {
    NameTableState& t = tableOf(m_tables, market);
    if (!t.exists) return kNoName;
    const auto it = t.byCode.find(codeKey(code));
    if (it != t.byCode.end()) {
        renameTo(t.records[it->second], name);
        return it->second;
    }
    NameRecord r;
    r.bytes[0] = t.newReserved[0];
    r.bytes[NameRecord::kSize - 1] = t.newReserved[1];
    r.setCodeBytes(code);
    r.setNameBytes(name);
    t.byCode.emplace(codeKey(code), t.records.size());
    t.records.push_back(r);
    ++m_summary.newStocks;
    return t.records.size() - 1;
}

Status Appender::fileWritten() {
    if (std::exchange(m_skipCount, false)) return success();
    ++m_summary.filesWritten;
    if (m_options.afterFileWritten && !m_options.afterFileWritten(m_summary.filesWritten))
        return refused("追加在写完 " + std::to_string(m_summary.filesWritten) + " 个文件后中止");
    return success();
}

Status Appender::writeNameTables() {
    for (Market market : kMarkets) {
        NameTableState& t = tableOf(m_tables, market);
        if (!t.exists) continue;
        bool changed = t.records.size() != t.original.size();
        for (std::size_t i = 0; i < t.original.size(); ++i) {
            if (t.records[i].bytes != t.original[i].bytes) {
                changed = true;
                ++m_summary.renamedStocks;
            }
        }
        if (!changed) continue;
        if (auto s = NameTable::replaceWhole(t.path, t.records, false); !s) return s;
        if (auto s = fileWritten(); !s) return s;
    }
    return success();
}

Status Appender::ensureDayDirectory(Market market) {
    bool& ready = m_dirReady[marketIndex(market)];
    if (ready) return success();
    if (auto s = makeDayDirectory(m_store.dayDirPath(market)); !s) return s;
    ready = true;
    return success();
}

// The stock's days in date order; of equal dates the first in the file is kept.
std::vector<Entry> Appender::freshDays(const StockWork& stock) {
    std::vector<Entry> fresh = stock.records;
    std::sort(fresh.begin(), fresh.end(), [](const Entry& a, const Entry& b) {
        return a.date < b.date || (a.date == b.date && a.index < b.index);
    });
    const auto unique =
        std::unique(fresh.begin(), fresh.end(), [](const Entry& a, const Entry& b) { return a.date == b.date; });
    m_summary.duplicates += fresh.end() - unique;
    fresh.erase(unique, fresh.end());
    return fresh;
}

// A new file is written from its start like records at the end of an empty file: interrupted,
// it holds whole days in date order and at worst a partial one, which no reader counts and the
// next append completes.
Status Appender::createDayFile(const StockWork& stock, const fs::path& path, std::span<const Entry> fresh) {
    std::vector<std::byte> days(fresh.size() * kDaySize);
    gather(fresh, days.data());
    m_signals.flag(stock.market, stock.code, {}, days, 0);
    if (auto s = DayFile::createWith(path, days); !s) return s;
    m_summary.stored += static_cast<std::int64_t>(fresh.size());
    return fileWritten();
}

// Sorts the days before the newest stored one into duplicates and inserts. A few of them in a
// long file are looked up by binary search on the stored dates; otherwise the file is read
// once, whole, into stored (kept for the rewrite).
Status Appender::findInserts(const DayFile& file, std::span<const Entry> earlier, std::vector<std::byte>& stored,
                             std::vector<Entry>& inserts) {
    const std::int64_t m = file.count();
    const double probes = static_cast<double>(earlier.size()) * std::ceil(std::log2(static_cast<double>(m) + 1));
    if (probes * 10 <= static_cast<double>(m)) {
        for (const Entry& i : earlier) {
            std::int64_t lo = 1, hi = m;
            bool found = false;
            while (lo <= hi && !found) {
                const std::int64_t mid = lo + (hi - lo) / 2;
                auto md = file.dateOf(mid);
                if (!md) return md.error();
                found = *md == i.date;
                if (*md < i.date)
                    lo = mid + 1;
                else
                    hi = mid - 1;
            }
            if (found)
                ++m_summary.duplicates;
            else
                inserts.push_back(i);
        }
        return success();
    }
    if (auto s = file.readWindow(1, m, stored); !s) return s;
    std::size_t p = 0;
    for (const Entry& i : earlier) {
        while (p < static_cast<std::size_t>(m) && le::getI32(stored.data() + p * kDaySize) < i.date) ++p;
        if (p < static_cast<std::size_t>(m) && le::getI32(stored.data() + p * kDaySize) == i.date)
            ++m_summary.duplicates;
        else
            inserts.push_back(i);
    }
    return success();
}

// The usual case: every new day later than the newest stored one, written at the end.
Status Appender::appendLater(const StockWork& stock, DayFile& file, std::span<const Entry> later) {
    if (later.empty()) return success();
    std::vector<std::byte> out(later.size() * kDaySize);
    gather(later, out.data());
    if (m_signals.active()) {
        const std::int64_t m = file.count();
        const std::int64_t back = m_signals.daysBefore(stock.market, stock.code, m);
        auto before = file.readRange(m - back + 1, back);
        if (!before) return before.error();
        m_signals.flag(stock.market, stock.code, *before, out, 0);
    }
    if (auto s = file.appendRecords(out); !s) return s;
    m_summary.stored += static_cast<std::int64_t>(later.size());
    return fileWritten();
}

// Some day goes before stored days: merge and replace the whole file once.
Status Appender::rewriteWithInserts(const StockWork& stock, const fs::path& path, std::span<const std::byte> stored,
                                    std::span<const Entry> inserts, std::span<const Entry> later) {
    const std::size_t m = stored.size() / kDaySize;
    std::vector<std::byte> out((m + inserts.size() + later.size()) * kDaySize);
    std::size_t o = 0, p = 0;
    std::optional<std::size_t> firstNew;
    for (const Entry& i : inserts) {
        while (p < m && le::getI32(stored.data() + p * kDaySize) < i.date) {
            std::memcpy(out.data() + o * kDaySize, stored.data() + p * kDaySize, kDaySize);
            ++o, ++p;
        }
        if (!firstNew) firstNew = o;
        storedDay(i.index, out.data() + o * kDaySize);
        ++o;
    }
    if (p < m) {
        std::memcpy(out.data() + o * kDaySize, stored.data() + p * kDaySize, (m - p) * kDaySize);
        o += m - p;
    }
    for (const Entry& i : later) storedDay(i.index, out.data() + (o++) * kDaySize);
    // Every day from the first inserted one on has other days before it now.
    m_signals.flag(stock.market, stock.code, {}, out, firstNew.value_or(o));
    if (auto s = DayFile::replaceWhole(path, out, false); !s) return s;
    m_summary.stored += static_cast<std::int64_t>(inserts.size() + later.size());
    return fileWritten();
}

// The name step of one record, and the number of its stock; nothing for a record that is not
// stored. Day files are found without regard to letter case, so codes differing only in case
// share one stock; the name table tells them apart. The first record of each code, as spelt,
// looks up both; later records of that code find both through one lookup.
std::optional<std::uint32_t> Appender::stockOf(const std::byte* rec) {
    const auto market = marketOfRecord(rec);
    if (!market) {
        ++m_summary.otherMarket;
        return std::nullopt;
    }
    const std::string_view code = import_fields::code(rec);
    if (!isStorableCode(code)) {
        ++m_summary.rejected;
        return std::nullopt;
    }
    // A day after tomorrow comes from a wrong clock or a damaged file: it would stay the
    // stock's newest day for good.
    if (import_fields::date(rec) > m_newestDate) {
        ++m_summary.futureDays;
        return std::nullopt;
    }
    const std::string_view name = import_fields::name(rec);
    const std::uint64_t marketBits = static_cast<std::uint64_t>(marketNumber(*market)) << 48;
    const std::uint64_t key = codeKey(code) | marketBits;
    Seen* seen =
        m_previousSeen && m_previousSeen->next && m_previousSeen->nextKey == key ? m_previousSeen->next : nullptr;
    if (!seen) {
        // Entries of the map stay where they are when it grows: the pointers stay good.
        auto [s, first] = m_seen.try_emplace(key);
        seen = &s->second;
        if (first) {
            seen->name = nameStep(*market, code, name);
            const auto next = static_cast<std::uint32_t>(m_stocks.size());
            auto [it, inserted] = m_stockIndex.emplace(codeKey(code, true) | marketBits, next);
            if (inserted) m_stocks.push_back(StockWork{*market, std::string(code), {}});
            seen->stock = it->second;
        } else if (seen->name != kNoName) {
            renameTo(tableOf(m_tables, *market).records[seen->name], name);
        }
        if (m_previousSeen) m_previousSeen->nextKey = key, m_previousSeen->next = seen;
    } else if (seen->name != kNoName) {
        renameTo(tableOf(m_tables, *market).records[seen->name], name);
    }
    m_previousSeen = seen;
    return seen->stock;
}

// Descriptors the placement may keep open: half of what the process may have.
std::size_t openFilesToSpare() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return 512;
    return static_cast<std::size_t>(std::min<rlim_t>(limit.rlim_cur / 2, rlim_t{1} << 16));
}

// Asks for the newest stored day of every stock the import brings, ahead of writeStock's reads
// of them (they decide whether the new days go at the end).
void Appender::readAheadStoredDays() {
    std::vector<fs::path> paths;
    for (const StockWork& stock : m_stocks)
        if (m_store.listsDayFile(stock.market, stock.code))
            if (auto path = m_store.dayFilePath(stock.market, stock.code)) paths.push_back(std::move(*path));
    readAheadTails(paths, static_cast<std::int64_t>(kDaySize));
}

// The whole import in memory: one pass in file order groups the days by stock.
Status Appender::appendHeld() {
    const auto n = static_cast<std::uint32_t>(m_summary.records);
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::byte* rec = m_import.data() + std::size_t{i} * ImportRecord::kSize;
        if (const auto stock = stockOf(rec)) m_stocks[*stock].records.push_back(Entry{import_fields::date(rec), i});
    }
    m_done = m_summary.otherMarket + m_summary.rejected + m_summary.futureDays;
    report(m_summary.records + m_done);
    if (auto s = writeNameTables(); !s) return s;
    readAheadStoredDays();
    for (const StockWork& stock : m_stocks) {
        if (auto s = writeStock(stock); !s) return s;
        m_done += static_cast<std::int64_t>(stock.records.size());
        report(m_summary.records + m_done);
    }
    return success();
}

// An import larger than the memory budget: each chunk, read in file order, takes its name
// steps; a new stock's days in rising date order go straight to its new day file (route), the
// rest to the runs grouped by stock. Then each stock's days are read back from the runs in
// file order and written as from a held import.
Status Appender::appendStreamed(const RecordFile& file) {
    StockRuns runs;
    if (auto s = runs.open(m_store.appDir(), kImported); !s) return s;
    const std::uint64_t chunkRecords = std::max<std::uint64_t>(1, m_options.memoryBudget / 4 / ImportRecord::kSize);
    const auto total = static_cast<std::uint64_t>(m_summary.records);
    m_maxOpenPlaced = openFilesToSpare();
    {
        std::vector<std::byte> chunk, grouped;
        std::vector<Routed> toRun;
        std::vector<std::uint32_t> counts, place;
        // The days bound for the runs since the last one, grouped by stock, as one run.
        auto addRun = [&]() -> Status {
            if (!toRun.empty()) {
                counts.assign(m_stocks.size(), 0);
                for (const Routed& r : toRun) ++counts[r.stock];
                place.assign(m_stocks.size(), 0);
                std::uint32_t placed = 0;
                for (std::size_t stock = 0; stock < counts.size(); ++stock)
                    place[stock] = placed, placed += counts[stock];
                grouped.resize(std::size_t{placed} * kImported);
                for (const Routed& r : toRun)
                    std::memcpy(grouped.data() + std::size_t{place[r.stock]++} * kImported, r.day, kImported);
                if (auto s = runs.addRun(grouped, counts); !s) return s;
            }
            toRun.clear();
            for (std::uint32_t stock : m_carried) m_placed[stock].waiting = {};
            m_carried.clear();
            return success();
        };
        for (std::uint64_t first = 0; first < total;) {
            const std::uint64_t n = std::min(chunkRecords, total - first);
            chunk.resize(n * ImportRecord::kSize);
            if (auto s = file.read(static_cast<std::int64_t>(first) + 1, static_cast<std::int64_t>(n), chunk); !s)
                return s;
            // The disk brings the next chunk while this one is sorted out.
            file.readAhead(static_cast<std::int64_t>(first + n) + 1,
                           static_cast<std::int64_t>(std::min(chunkRecords, total - first - n)));
            for (std::uint64_t k = 0; k < n; ++k) {
                const std::byte* rec = chunk.data() + k * ImportRecord::kSize;
                if (const auto stock = stockOf(rec))
                    if (auto s = route(*stock, rec + ImportRecord::kDayOffset, toRun); !s) return s;
            }
            if (auto s = addRun(); !s) return s;
            first += n;
            report(static_cast<std::int64_t>(first));
        }
        if (auto s = flushAllPlaced(toRun); !s) return s;
        if (auto s = addRun(); !s) return s;  // days of a file that appeared meanwhile
    }
    m_done = m_summary.otherMarket + m_summary.rejected + m_summary.futureDays + m_placedRecords;
    report(m_summary.records + m_done);
    if (auto s = writeNameTables(); !s) return s;
    readAheadStoredDays();
    for (std::uint32_t number = 0; number < m_stocks.size(); ++number) {
        StockWork& stock = m_stocks[number];
        if (auto s = readBackStock(runs, stock); !s) return s;
        const bool created = number < m_placed.size() && m_placed[number].created;
        if (created && stock.records.empty()) continue;  // every day placed
        m_skipCount = created;
        if (auto s = writeStock(stock); !s) return s;
        m_skipCount = false;
        m_done += static_cast<std::int64_t>(stock.records.size());
        report(m_summary.records + m_done);
        stock.records = {};
    }
    m_placedFiles.clear();
    return success();
}

// Where a stock's next day goes: straight into its new day file while it has none in the
// store and its days come in rising date order; to the run otherwise. The first day out of
// order sends the stock to the runs for good, with the days still waiting (the ones already
// written stay: the stock's file then completes like any file holding its earlier days).
Status Appender::route(std::uint32_t stock, const std::byte* day, std::vector<Routed>& toRun) {
    if (m_placed.size() <= stock) {
        m_placed.resize(m_stocks.size());
        m_placedFiles.resize(m_stocks.size());
    }
    PlacedStock& p = m_placed[stock];
    if (p.placing == Placing::Undecided) {
        const StockWork& w = m_stocks[stock];
        // With a signal formula chosen, a stock's days are flagged together as one piece.
        const bool placeable =
            !m_signals.active() && m_store.dayFilePath(w.market, w.code) && !m_store.listsDayFile(w.market, w.code);
        p.placing = placeable ? Placing::Yes : Placing::No;
    }
    if (p.placing == Placing::Yes && p.records > 0 && le::getI32(day) <= p.lastDate) sendToRuns(stock, toRun);
    if (p.placing == Placing::No) {
        toRun.push_back({stock, day});
        return success();
    }
    static constexpr std::byte kZero[kDaySize - kImported] = {};
    p.waiting.insert(p.waiting.end(), day, day + kImported);
    p.waiting.insert(p.waiting.end(), std::begin(kZero), std::end(kZero));
    p.lastDate = le::getI32(day);
    ++p.records;
    m_waitingBytes += kDaySize;
    // The waiting days share half the budget (their buffers may reach twice their content).
    if (m_waitingBytes > m_options.memoryBudget / 4) return flushAllPlaced(toRun);
    return success();
}

// The stock's days from here on go to the runs, the waiting ones first (they came earlier).
void Appender::sendToRuns(std::uint32_t stock, std::vector<Routed>& toRun) {
    PlacedStock& p = m_placed[stock];
    p.placing = Placing::No;
    for (std::size_t at = 0; at < p.waiting.size(); at += kDaySize) toRun.push_back({stock, p.waiting.data() + at});
    m_waitingBytes -= p.waiting.size();
    if (!p.waiting.empty()) m_carried.push_back(stock);  // freed once the run is written
}

// Writes a stock's waiting days at the end of its day file, creating it with the first piece.
// A file that appeared since the store was listed sends the stock to the runs instead.
Status Appender::flushPlaced(std::uint32_t stock, std::vector<Routed>& toRun) {
    PlacedStock& p = m_placed[stock];
    if (p.placing != Placing::Yes || p.waiting.empty()) return success();
    const StockWork& w = m_stocks[stock];
    const std::int64_t n = static_cast<std::int64_t>(p.waiting.size() / kDaySize);
    const bool first = !p.created;
    if (first) {
        if (auto s = ensureDayDirectory(w.market); !s) return s;
        const auto path = *m_store.dayFilePath(w.market, w.code);
        if (auto s = DayFile::createWith(path, p.waiting); !s) {
            if (s.error().sysErrno != EEXIST || s.error().kind != Error::Kind::Io) return s;
            sendToRuns(stock, toRun);
            return success();
        }
        p.created = true;
        if (m_openPlaced < m_maxOpenPlaced) {
            auto f = DayFile::open(path, RecordFile::Access::ReadWrite);
            if (!f) return f.error();
            m_placedFiles[stock] = std::move(*f);
            ++m_openPlaced;
        }
    } else if (auto& file = m_placedFiles[stock]) {
        if (auto s = file->appendRecords(p.waiting); !s) return s;
    } else {
        auto f = DayFile::open(*m_store.dayFilePath(w.market, w.code), RecordFile::Access::ReadWrite);
        if (!f) return f.error();
        if (auto s = f->appendRecords(p.waiting); !s) return s;
    }
    m_waitingBytes -= p.waiting.size();
    // A buffer of about its share of the budget is kept for the next days; a larger one (a
    // stock whose days came in a long row) is given back.
    if (p.waiting.capacity() > 2 * m_options.memoryBudget / 4 / std::max<std::size_t>(1, m_stocks.size()))
        p.waiting = {};
    else
        p.waiting.clear();
    m_summary.stored += n;
    m_placedRecords += n;
    return first ? fileWritten() : success();  // a file is counted once, at its first piece
}

Status Appender::flushAllPlaced(std::vector<Routed>& toRun) {
    for (std::uint32_t stock = 0; stock < m_placed.size(); ++stock)
        if (auto s = flushPlaced(stock, toRun); !s) return s;
    return success();
}

// Reads the next stock's days from the runs into m_stockDays, in file order. A stock repeated
// past all reason (the same dates over and over) is thinned on the way, keeping the first of
// each date, so that memory stays bounded by its distinct dates.
Status Appender::readBackStock(StockRuns& runs, StockWork& stock) {
    m_stockDays.clear();
    stock.records.clear();
    std::size_t thinAt = std::max<std::size_t>(m_options.memoryBudget / 4, 16 * kImported);
    auto count = runs.readNextStock([&](std::span<const std::byte> piece) {
        const auto base = static_cast<std::uint32_t>(m_stockDays.size() / kImported);
        for (std::size_t k = 0; k < piece.size() / kImported; ++k)
            stock.records.push_back(
                Entry{le::getI32(piece.data() + k * kImported), base + static_cast<std::uint32_t>(k)});
        m_stockDays.insert(m_stockDays.end(), piece.begin(), piece.end());
        if (m_stockDays.size() > thinAt) {
            dropRepeatedDates(stock);
            thinAt = std::max(thinAt, 2 * m_stockDays.size());
        }
    });
    if (!count) return count.error();
    m_done += *count - static_cast<std::int64_t>(stock.records.size());
    m_days = m_stockDays.data();
    m_dayStride = kImported;
    return success();
}

// Keeps the first day of each date of the stock read back so far; the rest are duplicates.
void Appender::dropRepeatedDates(StockWork& stock) {
    auto& records = stock.records;
    std::sort(records.begin(), records.end(), [](const Entry& a, const Entry& b) {
        return a.date < b.date || (a.date == b.date && a.index < b.index);
    });
    const auto unique =
        std::unique(records.begin(), records.end(), [](const Entry& a, const Entry& b) { return a.date == b.date; });
    m_summary.duplicates += records.end() - unique;
    records.erase(unique, records.end());
    std::sort(records.begin(), records.end(), [](const Entry& a, const Entry& b) { return a.index < b.index; });
    for (std::size_t k = 0; k < records.size(); ++k) {
        std::memmove(m_stockDays.data() + k * kImported, m_stockDays.data() + std::size_t{records[k].index} * kImported,
                     kImported);
        records[k].index = static_cast<std::uint32_t>(k);
    }
    m_stockDays.resize(records.size() * kImported);
}

// Writes the new days of one stock. The usual case, every new day later than the newest
// stored day, writes them at the end of the file after reading only its last record. Days
// earlier than the newest are looked up (findInserts); only when one of them is new is the
// file rewritten, once, whole.
Status Appender::writeStock(const StockWork& stock) {
    const std::vector<Entry> fresh = freshDays(stock);
    if (auto s = ensureDayDirectory(stock.market); !s) return s;
    const auto path = m_store.dayFilePath(stock.market, stock.code);
    if (!path) return refused("股票代码 " + stock.code + " 无效，没有对应的日线文件");

    // A file missing from the directory listing is created straight away; should it have
    // appeared since the listing was made, the creation fails and it is opened like any other.
    if (!m_store.listsDayFile(stock.market, stock.code)) {
        auto s = createDayFile(stock, *path, fresh);
        if (s || s.error().sysErrno != EEXIST || s.error().kind != Error::Kind::Io) return s;
    }
    auto file = DayFile::open(*path, RecordFile::Access::ReadWrite);
    if (!file) {
        if (file.error().kind == Error::Kind::NotFound) return createDayFile(stock, *path, fresh);
        return file.error();
    }
    const std::int64_t m = file->count();
    std::int32_t newest = 0;
    if (m > 0) {
        auto d = file->dateOf(m);
        if (!d) return d.error();
        newest = *d;
    }
    // Splits the new days into those after the newest stored day and the earlier ones; a day
    // equal to the newest stored day is a duplicate.
    const auto firstLater = m == 0 ? fresh.begin()
                                   : std::upper_bound(fresh.begin(), fresh.end(), newest,
                                                      [](std::int32_t d, const Entry& e) { return d < e.date; });
    const auto firstSame = m == 0 ? fresh.begin()
                                  : std::lower_bound(fresh.begin(), firstLater, newest,
                                                     [](const Entry& e, std::int32_t d) { return e.date < d; });
    const std::span<const Entry> earlier(fresh.begin(), firstSame);
    const std::span<const Entry> later(firstLater, fresh.end());
    m_summary.duplicates += firstLater - firstSame;

    std::vector<std::byte> stored;  // the whole file, when it had to be read
    std::vector<Entry> inserts;
    if (!earlier.empty())
        if (auto s = findInserts(*file, earlier, stored, inserts); !s) return s;
    if (inserts.empty()) {
        if (!later.empty()) m_extended.noteBefore(stock.market, path->filename().string(), file->openedStamp());
        return appendLater(stock, *file, later);
    }
    if (stored.empty())
        if (auto s = file->readWindow(1, m, stored); !s) return s;
    return rewriteWithInserts(stock, *path, stored, inserts, later);
}

AppendOutcome Appender::run(const fs::path& importPath) {
    AppendOutcome outcome;
    auto fail = [&](Status s) {
        // What was written before the failure goes to disk as well.
        if (m_options.flush && m_summary.filesWritten > 0) (void)syncFileSystem(m_store.appDir());
        outcome.summary = m_summary;
        outcome.error = s.error();
        return outcome;
    };
    auto file = RecordFile::open(importPath, ImportRecord::kSize, RecordFile::Access::ReadOnly);
    if (!file) return fail(file.error());
    m_summary.records = file->count();
    m_signals.load(m_store.appDir());
    outcome.signalNotice = m_signals.notice();
    m_summary.trailingBytes = file->length() % static_cast<std::int64_t>(ImportRecord::kSize);
    const bool held = static_cast<std::uint64_t>(file->length()) <= m_options.memoryBudget;
    if (held)
        if (auto s = loadImport(*file, importPath); !s) return fail(s);
    for (Market market : kMarkets)
        if (auto s = loadNameTable(market); !s) return fail(s);
    if (auto s = held ? appendHeld() : appendStreamed(*file); !s) return fail(s);
    if (m_options.flush && m_summary.filesWritten > 0) {
        if (auto s = syncFileSystem(m_store.appDir()); !s) return fail(s);
        // The screening indexes only save reading: should carrying them fail, the next
        // screening reads the extended files instead, and the days stored stand.
        (void)m_extended.carryScreeningIndexes(m_store.appDir());
    }
    outcome.summary = m_summary;
    return outcome;
}

}  // namespace

bool isStorableCode(std::string_view code) { return code.size() <= NameRecord::kCodeWidth && isFileSafeCode(code); }

Status refuseDailyBarsFile(const fs::path& path) {
    const auto kind = sourceKindOf(path);
    if (!kind || *kind == SourceKind::ImportFile) return success();
    return hf::refused(
        "文件 " + path.string() +
            " 是日线数据，不是数据追加用的禾丰数据文件：请用“导入日线”导入（命令行用 hefeng-cli import）",
        path);
}

AppendOutcome appendImportFile(const fs::path& appDir, const fs::path& importPath, const AppendOptions& options) {
    if (auto s = refuseDailyBarsFile(importPath); !s) return AppendOutcome{{}, s.error()};
    Appender appender(appDir, options);
    return appender.run(importPath);
}

}  // namespace hf
