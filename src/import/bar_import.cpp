#include "import/bar_import.h"

#include <algorithm>
#include <array>
#include <set>
#include <unordered_map>

#include "actions/ex_rights.h"
#include "base/atomic_file.h"
#include "base/numbers.h"
#include "import/append.h"
#include "import/client_day_file.h"
#include "import/future_days.h"
#include "import/implied_events.h"
#include "import/stock_days.h"
#include "import/stock_names.h"
#include "store/extended_files.h"
#include "store/full_names.h"
#include "store/name_record.h"
#include "store/record_file.h"
#include "store/settings_file.h"
#include "store/startup.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

// Set once a data directory was told that day files of another market are not stored.
constexpr std::string_view kOtherMarketNoticeKey = "import.otherMarketNoticed";

using StockKey = std::pair<Market, std::string>;

class BarImporter {
public:
    BarImporter(const fs::path& appDir, const BarImportOptions& options) : m_store(appDir), m_options(options) {}

    BarImportOutcome run(const std::vector<fs::path>& paths);

private:
    struct NameTableState {
        bool exists = false;
        std::vector<NameRecord> records;
        std::unordered_map<std::string, std::size_t> byCode;  // trimmed code -> first record
        bool changed = false;
    };

    Status importFile(const SourceFile& file);
    const SignalFormula* signal() const { return m_signal ? &*m_signal : nullptr; }
    void loadSignalFormula();
    Status importClientDayFile(const fs::path& path);
    Status importStock(StockBars& stock, const fs::path& source, std::optional<StockDays> opened = std::nullopt);
    bool dropFutureDays(StockBars& stock, const fs::path& source);
    void reportStoredFuture(const StockDays& days, const StockBars& stock, const fs::path& source);
    void countSource(bool accepted);
    void touch(Market market, const std::string& code, const std::string& name);
    void noteValuesAtLimit(const std::string& code, const fs::path& source, const std::vector<ValueAtLimit>& atLimit,
                           std::int32_t newestBefore, const std::vector<std::int32_t>& inserted);
    Status loadNameTables();
    void touchNamedStocks();
    Status nameStep();
    Status recordImpliedEvents();
    void noticeOtherMarketsOnce();
    Status loadKnownEvents();
    Status makeDayDirectories() const;
    StockEventContext eventContextOf(const StockBars& stock) const;

    Store m_store;
    const BarImportOptions& m_options;
    BarImportOutcome m_outcome;
    NameBook m_names;
    std::array<NameTableState, kMarketCount> m_tables;
    FullNames m_fullNames;
    bool m_fullNamesChanged = false;
    std::vector<StockKey> m_touched;
    std::set<StockKey> m_touchedSet;
    std::array<std::vector<ExRightsEvent>, kMarketCount> m_implied;  // by market, Shanghai first
    std::array<std::vector<ExRightsEvent>, kMarketCount> m_known;    // the events files, by code and date
    bool m_wrote = false;
    ExtendedDayFiles m_extended;            // day files given new days at their end, for the screening indexes
    std::optional<SignalFormula> m_signal;  // the chosen signal formula
    const std::int32_t m_newestDate = newestStorableDate();
    std::int64_t m_acceptedStocks = 0;  // stocks not refused so far
};

// Reports the days just stored with a value at its field's limit; a day that was stored before
// (read again from a whole source) is not reported again.
void BarImporter::noteValuesAtLimit(const std::string& code, const fs::path& source,
                                    const std::vector<ValueAtLimit>& atLimit, std::int32_t newestBefore,
                                    const std::vector<std::int32_t>& inserted) {
    for (const ValueAtLimit& v : atLimit) {
        const bool isNew =
            v.date > newestBefore || std::find(inserted.begin(), inserted.end(), v.date) != inserted.end();
        if (!isNew) continue;
        ++m_outcome.summary.atLimit;
        m_outcome.atLimit.push_back({source, atLimitText(code, v)});
    }
}

void BarImporter::touch(Market market, const std::string& code, const std::string& name) {
    m_names.add(market, code, name);
    if (m_touchedSet.insert({market, code}).second) m_touched.push_back({market, code});
}

void BarImporter::countSource(bool accepted) { ++(accepted ? m_outcome.acceptedSources : m_outcome.refusedSources); }

// Days after tomorrow (a wrong clock or a damaged source) are reported and never stored; the
// stock's other days are. False when every day of the stock was such a day.
bool BarImporter::dropFutureDays(StockBars& stock, const fs::path& source) {
    auto& bars = stock.bars;  // sorted by date
    const auto future =
        std::partition_point(bars.begin(), bars.end(), [&](const SourceBar& b) { return b.date <= m_newestDate; });
    if (future == bars.end()) return true;
    const auto count = static_cast<std::int64_t>(bars.end() - future);
    m_outcome.summary.futureDays += count;
    m_outcome.skipped.push_back({source, stock.code + "：" + std::to_string(count) + " 天的日期晚于今天（" +
                                             std::to_string(future->date) + "），未存入"});
    bars.erase(future, bars.end());
    return !bars.empty();
}

// A day after tomorrow stored before such days were refused stays the stock's newest day, and
// the new days of a client day file (read after the newest stored) are never met: said with
// the command that removes it.
void BarImporter::reportStoredFuture(const StockDays& days, const StockBars& stock, const fs::path& source) {
    if (days.span().newest <= m_newestDate) return;
    m_outcome.skipped.push_back({source, stock.code + "：已存的日线有晚于今天的日期 " +
                                             std::to_string(days.span().newest) +
                                             "（列表和图形把它当作最新的一天）；可用 " +
                                             trimCommandText(stock.market, stock.code) + " 删除这些日期"});
}

Status BarImporter::importStock(StockBars& stock, const fs::path& source, std::optional<StockDays> opened) {
    BarImportSummary& sum = m_outcome.summary;
    sum.records += static_cast<std::int64_t>(stock.bars.size());
    sum.duplicates += sortAndDropRepeatedDates(stock.bars);
    if (!dropFutureDays(stock, source)) return success();
    if (stock.bars.empty()) {
        ++m_acceptedStocks;
        touch(stock.market, stock.code, stock.name);
        return success();
    }
    std::vector<StockDayRecord> days;
    std::vector<std::optional<float>> refPrices;
    days.reserve(stock.bars.size());
    refPrices.reserve(stock.bars.size());
    std::vector<ValueAtLimit> atLimit;
    for (const SourceBar& bar : stock.bars) {
        auto day = storedDayOf(bar, &atLimit);
        if (!day) {
            sum.rejected += static_cast<std::int64_t>(stock.bars.size());
            m_outcome.skipped.push_back({source, stock.code + "：" + day.error().message() + "，该股票未存入"});
            return success();
        }
        days.push_back(*day);
        refPrices.push_back(bar.refPrice);
    }
    if (!opened) {
        const auto path = m_store.dayFilePath(stock.market, stock.code);
        if (!path) return hf::refused("股票代码 " + stock.code + " 不能作文件名");
        auto s = StockDays::open(*path, signal());
        if (!s) return s.error();
        opened.emplace(std::move(*s));
        reportStoredFuture(*opened, stock, source);
    }
    ++m_acceptedStocks;
    const std::int32_t newestBefore = opened->span().newest;
    auto counts = opened->merge(days, refPrices, eventContextOf(stock));
    if (!counts) return counts.error();
    noteValuesAtLimit(stock.code, source, atLimit, newestBefore, counts->insertedDates);
    sum.stored += counts->stored;
    sum.duplicates += counts->duplicates;
    sum.derived += counts->derived;
    if (counts->stored > 0) m_wrote = true;
    if (counts->extendedFrom)
        m_extended.noteBefore(stock.market, opened->path().filename().string(), *counts->extendedFrom);
    for (const PreCloseDifference& d : counts->preCloseDifferences)
        if (auto e = impliedEvent(stock.code, d.date, d.previousClose, d.preClose))
            m_implied[marketIndex(stock.market)].push_back(std::move(*e));
    touch(stock.market, stock.code, stock.name);
    return success();
}

// AppDir and its day directories, each new one flushed in its parent.
Status BarImporter::makeDayDirectories() const {
    if (auto s = ensureAppDir(m_store.appDir()); !s) return s;
    for (Market m : kMarkets)
        if (auto s = makeDayDirectory(m_store.dayDirPath(m)); !s) return s;
    return success();
}

Status BarImporter::loadKnownEvents() {
    for (Market m : kMarkets) {
        auto events = readEvents(m_store, m);
        if (!events) return events.error();
        m_known[marketIndex(m)] = std::move(*events);
    }
    return success();
}

StockEventContext BarImporter::eventContextOf(const StockBars& stock) const {
    StockEventContext c;
    c.market = stock.market;
    c.code = stock.code;
    c.events = eventsOfStock(m_known[marketIndex(stock.market)], stock.code);
    std::string name = stock.name.empty() ? m_names.find(stock.market, stock.code) : stock.name;
    if (name.empty()) {
        const auto& t = m_tables[marketIndex(stock.market)];
        if (const auto found = t.byCode.find(stock.code); found != t.byCode.end())
            name = std::string(t.records[found->second].nameBytes());
    }
    c.riskWarning = namedRiskWarning(name);
    return c;
}

Status BarImporter::importClientDayFile(const fs::path& path) {
    const auto code = dayFileCode(path);
    const Market market = *marketOfTag(code->tag);
    const auto dayPath = m_store.dayFilePath(market, code->digits);
    if (!dayPath) return hf::refused("股票代码 " + code->digits + " 不能作文件名");
    auto stored = StockDays::open(*dayPath, signal());
    if (!stored) return stored.error();
    auto read = readClientDayFile(path, market, code->digits, stored->span());
    if (!read) {
        ++m_outcome.summary.skippedFiles;
        m_outcome.skipped.push_back(skippedFor(path, read.error()));
        return success();
    }
    StockBars stock{market, code->digits, {}, std::move(read->bars)};
    reportStoredFuture(*stored, stock, path);
    return importStock(stock, path, std::move(*stored));
}

Status BarImporter::importFile(const SourceFile& file) {
    const std::int64_t acceptedBefore = m_acceptedStocks;
    switch (file.kind) {
        case SourceKind::ClientDayFile: {
            auto s = importClientDayFile(file.path);
            if (s) countSource(m_acceptedStocks > acceptedBefore);
            return s;
        }
        case SourceKind::ClientExport:
        case SourceKind::BarTable: {
            auto read = readTextStocks(file.path);
            if (!read) {
                ++m_outcome.summary.skippedFiles;
                m_outcome.skipped.push_back(skippedFor(file.path, read.error()));
                countSource(false);
                return success();
            }
            m_outcome.summary.otherMarket += read->otherMarketRows;
            for (StockBars& stock : read->stocks)
                if (auto s = importStock(stock, file.path); !s) return s;
            countSource(read->stocks.empty() || m_acceptedStocks > acceptedBefore);
            return success();
        }
        case SourceKind::NameList:
        case SourceKind::ImportFile:
            return success();  // read before the others
    }
    return success();
}

Status BarImporter::loadNameTables() {
    auto full = readFullNames(m_store);
    if (!full) return full.error();
    m_fullNames = std::move(*full);
    for (Market m : kMarkets) {
        auto& t = m_tables[marketIndex(m)];
        t = {};
        auto records = readNameTable(m_store.nameTablePath(m));
        if (!records) {
            if (records.error().kind != Error::Kind::NotFound) return records.error();
            continue;  // no name table: the name step is left out for this market
        }
        t.exists = true;
        t.records = std::move(*records);
        for (std::size_t i = 0; i < t.records.size(); ++i) t.byCode.emplace(std::string(t.records[i].codeBytes()), i);
    }
    return success();
}

Status BarImporter::nameStep() {
    BarImportSummary& sum = m_outcome.summary;
    for (const auto& [market, code] : m_touched) {
        auto& t = m_tables[marketIndex(market)];
        if (!t.exists) continue;
        std::string given = m_names.find(market, code);
        if (given.empty()) given = knownIndexName(market, code);
        const std::string gbk = given.empty() ? std::string() : storedNameOf(given);
        // The whole name beside the 8 bytes of the record (a longer name than those hold).
        const bool fullChanged = !given.empty() && m_fullNames.keep(market, code, fullNameOf(given));
        m_fullNamesChanged |= fullChanged;
        if (const auto found = t.byCode.find(code); found != t.byCode.end()) {
            NameRecord& known = t.records[found->second];
            const bool recordChanged = !gbk.empty() && known.nameBytes() != gbk;
            if (recordChanged) {
                known.setNameBytes(gbk);
                t.changed = true;
            }
            if (recordChanged || fullChanged) ++sum.renamedStocks;
            continue;
        }
        NameRecord r;
        if (!t.records.empty()) {
            r.bytes[0] = t.records.back().reservedFirst();
            r.bytes[NameRecord::kSize - 1] = t.records.back().reservedLast();
        }
        r.setCodeBytes(code);
        if (gbk.empty()) ++sum.noName;
        r.setNameBytes(gbk.empty() ? code : gbk);
        t.byCode.emplace(code, t.records.size());
        t.records.push_back(r);
        ++sum.newStocks;
        t.changed = true;
    }
    for (Market m : kMarkets) {
        auto& t = m_tables[marketIndex(m)];
        if (!t.changed) continue;
        std::vector<std::byte> raw(t.records.size() * NameRecord::kSize);
        for (std::size_t i = 0; i < t.records.size(); ++i)
            std::copy(t.records[i].bytes.begin(), t.records[i].bytes.end(),
                      raw.begin() + static_cast<std::ptrdiff_t>(i * NameRecord::kSize));
        if (auto s = writeFileAtomically(m_store.nameTablePath(m), raw, false); !s) return s;
        m_wrote = true;
    }
    if (m_fullNamesChanged) {
        if (auto s = writeFullNames(m_store, m_fullNames); !s) return s;
        m_wrote = true;
    }
    return success();
}

// Names given in name lists rename the stocks already stored, data or no data this time.
void BarImporter::touchNamedStocks() {
    for (const auto& [key, name] : m_names.entries()) {
        const auto& t = m_tables[marketIndex(key.first)];
        if (t.byCode.contains(key.second)) touch(key.first, key.second, name);
    }
}

Status BarImporter::recordImpliedEvents() {
    for (Market m : kMarkets) {
        auto& events = m_implied[marketIndex(m)];
        if (events.empty()) continue;
        auto merged = mergeEvents(m_store, m, std::move(events), EventMerge::Keep);
        if (!merged) return merged.error();
        m_outcome.summary.impliedEvents += static_cast<std::int64_t>(merged->added);
        if (merged->added > 0) m_wrote = true;
    }
    return success();
}

// The first import into a data directory that meets day files of another market lists them;
// the settings remember it, and later imports only count them.
void BarImporter::noticeOtherMarketsOnce() {
    auto isOther = [](const SkippedSource& s) { return s.otherMarket; };
    std::vector<SkippedSource>& skipped = m_outcome.skipped;
    if (std::none_of(skipped.begin(), skipped.end(), isOther)) return;
    const auto settings = readSettings(m_store);
    if (settings && settings->get(kOtherMarketNoticeKey)) {
        const auto from = std::remove_if(skipped.begin(), skipped.end(), isOther);
        m_outcome.summary.otherMarketFiles = static_cast<std::int64_t>(skipped.end() - from);
        skipped.erase(from, skipped.end());
        return;
    }
    // Not remembered (the settings cannot be written): told again next time, nothing lost.
    (void)rememberSetting(m_store, kOtherMarketNoticeKey, "1");
}

// A chosen signal formula that cannot be used (deleted, or no longer valid) leaves the new
// days without signal flags, and the summary says why.
void BarImporter::loadSignalFormula() {
    auto chosen = chosenSignalFormula(m_store.appDir());
    if (chosen) {
        m_signal = std::move(*chosen);
        return;
    }
    for (const Error& r : eachRefusal(chosen.error()))
        m_outcome.skipped.push_back(
            {m_store.appFilePath(kSettingsFileName), "信号公式：" + r.message() + "，新日线未计算信号"});
}

BarImportOutcome BarImporter::run(const std::vector<fs::path>& paths) {
    SourceScan scan = scanSources(paths);
    m_outcome.sourceFiles = static_cast<std::int64_t>(scan.files.size());
    m_outcome.skipped = scan.skipped;
    if (auto s = loadGivenNameFiles(m_options.nameFiles, m_names); !s) {
        m_outcome.error = s.error();
        return m_outcome;
    }
    loadFoundNameFiles(scan.files, m_names, m_outcome.skipped);
    noticeOtherMarketsOnce();
    m_outcome.summary.skippedFiles =
        static_cast<std::int64_t>(m_outcome.skipped.size()) + m_outcome.summary.otherMarketFiles;

    loadSignalFormula();
    const auto total = static_cast<std::int64_t>(scan.files.size());
    std::int64_t done = 0;
    auto progress = [&] {
        ++done;
        if (m_options.progress) m_options.progress(done, total);
    };
    // Nothing is stored before the events of an earlier, stopped import are safe and the
    // events files are known to be readable.
    ImpliedEventsGuard eventsGuard(m_store);
    if (!scan.files.empty()) {
        auto recovered = eventsGuard.begin();
        if (!recovered) {
            m_outcome.error = recovered.error();
            return m_outcome;
        }
        m_outcome.summary.impliedEvents += static_cast<std::int64_t>(*recovered);
        if (*recovered > 0) m_wrote = true;
    }
    // 212-byte files go through the append, which does its own name step: before ours.
    for (const SourceFile& f : scan.files) {
        if (f.kind != SourceKind::ImportFile) continue;
        AppendOptions appendOptions;
        appendOptions.flush = false;
        const AppendOutcome a = appendImportFile(m_store.appDir(), f.path, appendOptions);
        m_outcome.summary.add(a.summary);
        if (a.summary.futureDays > 0)
            m_outcome.skipped.push_back({f.path, futureRecordsText(a.summary.futureDays, m_newestDate)});
        // A signal formula that cannot flag is told once, by loadSignalFormula.
        if (a.summary.filesWritten > 0) m_wrote = true;
        if (a.error) {
            m_outcome.error = a.error;
            return m_outcome;
        }
        countSource(true);
        progress();
    }
    m_store.refresh();
    if (auto s = loadNameTables(); !s) {
        m_outcome.error = s.error();
        return m_outcome;
    }
    // A damaged events file stops the import before any day is stored.
    if (auto s = loadKnownEvents(); !s) {
        m_outcome.error = s.error();
        return m_outcome;
    }
    touchNamedStocks();
    if (auto s = makeDayDirectories(); !s) {
        m_outcome.error = s.error();
        return m_outcome;
    }
    for (const SourceFile& f : scan.files) {
        if (f.kind == SourceKind::ImportFile) continue;
        if (auto s = importFile(f); !s) {
            m_outcome.error = s.error();
            break;
        }
        progress();
    }
    // The names of what was stored, also after a stop: the stored days are then listed. So are
    // the ex-rights days they imply.
    if (auto s = nameStep(); !s && !m_outcome.error) m_outcome.error = s.error();
    if (auto s = recordImpliedEvents(); !s && !m_outcome.error) m_outcome.error = s.error();
    if (m_options.flush && m_wrote) {
        if (auto s = syncFileSystem(m_store.appDir()); !s && !m_outcome.error) m_outcome.error = s.error();
        // Only once the new days are on disk; a failure leaves the next screening to read the
        // extended files instead.
        if (!m_outcome.error) (void)m_extended.carryScreeningIndexes(m_store.appDir());
    }
    if (!scan.files.empty() && !m_outcome.error)
        if (auto s = eventsGuard.end(); !s) m_outcome.error = s.error();
    return m_outcome;
}

}  // namespace

bool everySourceRefused(const BarImportOutcome& outcome) {
    return outcome.refusedSources > 0 && outcome.acceptedSources == 0;
}

BarImportOutcome importBars(const fs::path& appDir, const std::vector<fs::path>& paths,
                            const BarImportOptions& options) {
    BarImporter importer(appDir, options);
    return importer.run(paths);
}

}  // namespace hf
