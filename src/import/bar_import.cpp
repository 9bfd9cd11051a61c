#include "import/bar_import.h"

#include <algorithm>
#include <array>
#include <fstream>
#include <set>
#include <unordered_map>
#include <sstream>

#include "base/atomic_file.h"
#include "base/gbk.h"
#include "base/le.h"
#include "base/text_decode.h"
#include "import/append.h"
#include "import/client_day_file.h"
#include "import/derived_fields.h"
#include "import/import_check.h"
#include "import/import_record.h"
#include "import/security_code.h"
#include "import/stock_days.h"
#include "import/text_sources.h"
#include "store/name_record.h"
#include "store/record_file.h"
#include "store/store.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kHeadBytes = 65536;

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

// The code of a client day file name: two letters of market and six digits ("sh600000").
std::optional<SecurityCode> dayFileCode(const fs::path& path) {
    const std::string stem = path.stem().string();
    if (stem.size() != 8) return std::nullopt;
    auto code = parseSecurityCode(stem);
    if (!code || code->tag == ExchangeTag::None) return std::nullopt;
    return code;
}

Result<std::string> readHead(const fs::path& path, std::size_t limit) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return ioError(path, "无法打开");
    std::string bytes(limit, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(limit));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    if (in.bad()) return ioError(path, "无法读取");
    return bytes;
}

Result<std::string> readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return ioError(path, "无法打开");
    std::ostringstream bytes;
    bytes << in.rdbuf();
    if (in.bad()) return ioError(path, "无法读取");
    return decodeForeignText(bytes.str());
}

// A 212-byte import file: whole records, the first with market 1 or 2 and a real date.
bool looksLikeImportFile(const fs::path& path) {
    std::error_code ec;
    const auto size = fs::file_size(path, ec);
    if (ec || size == 0 || size % ImportRecord::kSize != 0) return false;
    auto head = readHead(path, ImportRecord::kSize);
    if (!head || head->size() != ImportRecord::kSize) return false;
    const auto* rec = reinterpret_cast<const std::byte*>(head->data());
    const float market = import_fields::market(rec);
    return (market == 1.0f || market == 2.0f) && import_fields::date(rec) > 19000000;
}

void classifyFile(const fs::path& path, SourceScan& scan) {
    const std::string ext = lowerAscii(path.extension().string());
    if (ext == ".day") {
        if (const auto code = dayFileCode(path)) {
            if (!marketOfTag(code->tag)) {
                scan.skipped.push_back({path, std::string(skippedMarketText(code->tag)) + "的日线，不存入"});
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
        scan.skipped.push_back({path, head.error().message()});
        return;
    }
    // Decode whole lines only: the cut may fall inside a character.
    if (head->size() == kHeadBytes) head->resize(head->rfind('\n') == std::string::npos ? 0 : head->rfind('\n') + 1);
    auto text = decodeForeignText(*head);
    const TextKind kind = text ? classifyText(*text) : TextKind::Unknown;
    switch (kind) {
    case TextKind::ClientExport: scan.files.push_back({path, SourceKind::ClientExport}); break;
    case TextKind::NameList: scan.files.push_back({path, SourceKind::NameList}); break;
    case TextKind::Unknown: scan.skipped.push_back({path, "无法识别的文件格式"}); break;
    default: scan.files.push_back({path, SourceKind::BarTable}); break;
    }
}

void addPath(const fs::path& path, SourceScan& scan) {
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (ec || !fs::exists(status)) {
        scan.skipped.push_back({path, "文件或目录不存在"});
        return;
    }
    if (!fs::is_directory(status)) {
        classifyFile(path, scan);
        return;
    }
    // The entry types come with the listing: no look at each file before it is read.
    std::vector<std::pair<fs::path, bool>> entries;  // path, is a directory
    for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code typeError;
        entries.emplace_back(it->path(), it->is_directory(typeError));
    }
    if (ec) {
        scan.skipped.push_back({path, "无法读取目录"});
        return;
    }
    std::sort(entries.begin(), entries.end());
    for (const auto& [entry, isDirectory] : entries) {
        const std::string name = lowerAscii(entry.filename().string());
        if (isDirectory && (name == "minline" || name == "fzline")) continue;  // minute bars of the client
        if (isDirectory)
            addPath(entry, scan);
        else
            classifyFile(entry, scan);
    }
}

using StockKey = std::pair<Market, std::string>;

// Names given with the data: name lists and the titles of client exports.
class NameBook {
public:
    void add(Market m, const std::string& code, const std::string& name) {
        if (!name.empty()) m_names[{m, code}] = name;
    }
    std::string find(Market m, const std::string& code) const {
        const auto it = m_names.find({m, code});
        return it == m_names.end() ? std::string() : it->second;
    }

private:
    std::map<StockKey, std::string> m_names;
};

void loadNameFile(const fs::path& path, NameBook& book, std::vector<SkippedSource>& skipped) {
    auto text = readText(path);
    if (!text) {
        skipped.push_back({path, text.error().message()});
        return;
    }
    auto parsed = parseTextSource(*text, path.stem().string());
    if (!parsed || parsed->kind != TextKind::NameList) {
        skipped.push_back({path, parsed ? "不是名称表（需要代码列和名称列）" : parsed.error().message()});
        return;
    }
    for (const NamedCode& n : parsed->names) book.add(n.market, n.code, n.name);
}

// Main index names, so that a converted file of indices names its markets.
std::string knownIndexName(Market m, const std::string& code) {
    static const std::map<StockKey, std::string> names = {
        {{Market::Shanghai, "000001"}, "上证指数"}, {{Market::Shanghai, "000016"}, "上证50"},
        {{Market::Shanghai, "000300"}, "沪深300"},  {{Market::Shanghai, "000688"}, "科创50"},
        {{Market::Shenzhen, "399001"}, "深证成指"}, {{Market::Shenzhen, "399006"}, "创业板指"},
        {{Market::Shenzhen, "399106"}, "深证综指"}, {{Market::Shenzhen, "399300"}, "沪深300"},
    };
    const auto it = names.find({m, code});
    return it == names.end() ? std::string() : it->second;
}

// The stocks of one source file, read whole (a client day file: only what the store lacks).
struct FileStocks {
    std::vector<StockBars> stocks;
    std::int64_t otherMarketRows = 0;
};

Result<FileStocks> readTextStocks(const fs::path& path) {
    auto text = readText(path);
    if (!text) return text.error();
    auto parsed = parseTextSource(*text, path.stem().string());
    if (!parsed) return parsed.error();
    return FileStocks{std::move(parsed->stocks), parsed->otherMarketRows + parsed->suspendedRows};
}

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
    Status importClientDayFile(const fs::path& path);
    Status importStock(StockBars& stock, const fs::path& source, std::optional<StockDays> opened = std::nullopt);
    void touch(Market market, const std::string& code, const std::string& name);
    Status loadNameTables();
    Status nameStep();

    Store m_store;
    const BarImportOptions& m_options;
    BarImportOutcome m_outcome;
    NameBook m_names;
    std::array<NameTableState, 2> m_tables;
    std::vector<StockKey> m_touched;
    std::set<StockKey> m_touchedSet;
    bool m_wrote = false;
};


void BarImporter::touch(Market market, const std::string& code, const std::string& name) {
    m_names.add(market, code, name);
    if (m_touchedSet.insert({market, code}).second) m_touched.push_back({market, code});
}

Status BarImporter::importStock(StockBars& stock, const fs::path& source, std::optional<StockDays> opened) {
    BarImportSummary& sum = m_outcome.summary;
    sum.records += static_cast<std::int64_t>(stock.bars.size());
    sum.duplicates += sortAndDropRepeatedDates(stock.bars);
    if (stock.bars.empty()) {
        touch(stock.market, stock.code, stock.name);
        return success();
    }
    std::vector<StockDayRecord> days;
    std::vector<std::optional<float>> refPrices;
    days.reserve(stock.bars.size());
    refPrices.reserve(stock.bars.size());
    for (const SourceBar& bar : stock.bars) {
        auto day = storedDayOf(bar);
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
        auto s = StockDays::open(*path);
        if (!s) return s.error();
        opened.emplace(std::move(*s));
    }
    auto counts = opened->merge(days, refPrices);
    if (!counts) return counts.error();
    sum.stored += counts->stored;
    sum.duplicates += counts->duplicates;
    sum.derived += counts->derived;
    if (counts->stored > 0) m_wrote = true;
    touch(stock.market, stock.code, stock.name);
    return success();
}

Status BarImporter::importClientDayFile(const fs::path& path) {
    const auto code = dayFileCode(path);
    const Market market = *marketOfTag(code->tag);
    const auto dayPath = m_store.dayFilePath(market, code->digits);
    if (!dayPath) return hf::refused("股票代码 " + code->digits + " 不能作文件名");
    auto stored = StockDays::open(*dayPath);
    if (!stored) return stored.error();
    auto read = readClientDayFile(path, market, code->digits, stored->span());
    if (!read) {
        ++m_outcome.summary.skippedFiles;
        m_outcome.skipped.push_back({path, read.error().message()});
        return success();
    }
    StockBars stock{market, code->digits, {}, std::move(read->bars)};
    return importStock(stock, path, std::move(*stored));
}

Status BarImporter::importFile(const SourceFile& file) {
    switch (file.kind) {
    case SourceKind::ClientDayFile: return importClientDayFile(file.path);
    case SourceKind::ClientExport:
    case SourceKind::BarTable: {
        auto read = readTextStocks(file.path);
        if (!read) {
            ++m_outcome.summary.skippedFiles;
            m_outcome.skipped.push_back({file.path, read.error().message()});
            return success();
        }
        m_outcome.summary.otherMarket += read->otherMarketRows;
        for (StockBars& stock : read->stocks)
            if (auto s = importStock(stock, file.path); !s) return s;
        return success();
    }
    case SourceKind::NameList:
    case SourceKind::ImportFile: return success();  // read before the others
    }
    return success();
}

Status BarImporter::loadNameTables() {
    for (Market m : kMarkets) {
        auto& t = m_tables[m == Market::Shanghai ? 0 : 1];
        t = {};
        auto records = readNameTable(m_store.nameTablePath(m));
        if (!records) {
            std::error_code ec;
            if (fs::exists(fs::symlink_status(m_store.nameTablePath(m), ec))) return records.error();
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
        auto& t = m_tables[market == Market::Shanghai ? 0 : 1];
        if (!t.exists) continue;
        const std::string given = m_names.find(market, code);
        const std::string gbk = given.empty() ? std::string() : storedNameOf(given);
        if (const auto found = t.byCode.find(code); found != t.byCode.end()) {
            NameRecord& known = t.records[found->second];
            if (!gbk.empty() && known.nameBytes() != gbk) {
                known.setNameBytes(gbk);
                ++sum.renamedStocks;
                t.changed = true;
            }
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
        auto& t = m_tables[m == Market::Shanghai ? 0 : 1];
        if (!t.changed) continue;
        std::vector<std::byte> raw(t.records.size() * NameRecord::kSize);
        for (std::size_t i = 0; i < t.records.size(); ++i)
            std::copy(t.records[i].bytes.begin(), t.records[i].bytes.end(), raw.begin() + static_cast<std::ptrdiff_t>(i * NameRecord::kSize));
        if (auto s = writeFileAtomically(m_store.nameTablePath(m), raw, false); !s) return s;
        m_wrote = true;
    }
    return success();
}

BarImportOutcome BarImporter::run(const std::vector<fs::path>& paths) {
    SourceScan scan = scanSources(paths);
    m_outcome.sourceFiles = static_cast<std::int64_t>(scan.files.size());
    m_outcome.skipped = scan.skipped;
    m_outcome.summary.skippedFiles = static_cast<std::int64_t>(scan.skipped.size());
    for (const fs::path& f : m_options.nameFiles) loadNameFile(f, m_names, m_outcome.skipped);
    for (const SourceFile& f : scan.files)
        if (f.kind == SourceKind::NameList) loadNameFile(f.path, m_names, m_outcome.skipped);
    m_outcome.summary.skippedFiles = static_cast<std::int64_t>(m_outcome.skipped.size());

    const auto total = static_cast<std::int64_t>(scan.files.size());
    std::int64_t done = 0;
    auto progress = [&] {
        ++done;
        if (m_options.progress) m_options.progress(done, total);
    };
    // 212-byte files go through the append, which does its own name step: before ours.
    for (const SourceFile& f : scan.files) {
        if (f.kind != SourceKind::ImportFile) continue;
        AppendOptions appendOptions;
        appendOptions.flush = false;
        const AppendOutcome a = appendImportFile(m_store.appDir(), f.path, appendOptions);
        BarImportSummary& s = m_outcome.summary;
        s.records += a.summary.records;
        s.stored += a.summary.stored;
        s.duplicates += a.summary.duplicates;
        s.rejected += a.summary.rejected;
        s.otherMarket += a.summary.otherMarket;
        s.newStocks += a.summary.newStocks;
        s.renamedStocks += a.summary.renamedStocks;
        s.trailingBytes += a.summary.trailingBytes;
        if (a.summary.filesWritten > 0) m_wrote = true;
        if (a.error) {
            m_outcome.error = a.error;
            return m_outcome;
        }
        progress();
    }
    m_store.refresh();
    if (auto s = loadNameTables(); !s) {
        m_outcome.error = s.error();
        return m_outcome;
    }
    for (Market m : kMarkets) {
        std::error_code ec;
        fs::create_directories(m_store.dayDirPath(m), ec);
    }
    for (const SourceFile& f : scan.files) {
        if (f.kind == SourceKind::ImportFile) continue;
        if (auto s = importFile(f); !s) {
            m_outcome.error = s.error();
            break;
        }
        progress();
    }
    // The names of what was stored, also after a stop: the stored days are then listed.
    if (auto s = nameStep(); !s && !m_outcome.error) m_outcome.error = s.error();
    if (m_options.flush && m_wrote)
        if (auto s = syncFileSystem(m_store.appDir()); !s && !m_outcome.error) m_outcome.error = s.error();
    return m_outcome;
}

// The stocks of a source for conversion, whole.
Result<FileStocks> readWholeSource(const SourceFile& f) {
    if (f.kind == SourceKind::ClientDayFile) {
        const auto code = dayFileCode(f.path);
        const Market market = *marketOfTag(code->tag);
        auto read = readClientDayFile(f.path, market, code->digits, {});
        if (!read) return read.error();
        FileStocks out;
        out.stocks.push_back(StockBars{market, code->digits, {}, std::move(read->bars)});
        return out;
    }
    return readTextStocks(f.path);
}

}  // namespace

std::string storedNameOf(const std::string& utf8) {
    std::string name = utf8;
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    for (const char* suffix : {"-UW", "-U", "-W"}) {
        if (name.ends_with(suffix)) {
            name.resize(name.size() - std::string_view(suffix).size());
            break;
        }
    }
    return std::string(cutGbk(utf8ToGbk(name), NameRecord::kNameWidth));
}

SourceScan scanSources(const std::vector<fs::path>& paths) {
    SourceScan scan;
    for (const fs::path& p : paths) addPath(p, scan);
    return scan;
}

SourceSurvey surveySources(const std::vector<fs::path>& paths) {
    SourceSurvey survey;
    const SourceScan scan = scanSources(paths);
    survey.skipped = scan.skipped;
    std::set<StockKey> stocks;
    auto span = [&](std::int32_t first, std::int32_t last) {
        if (first > 0 && (survey.firstDate == 0 || first < survey.firstDate)) survey.firstDate = first;
        survey.lastDate = std::max(survey.lastDate, last);
    };
    for (const SourceFile& f : scan.files) {
        ++survey.filesByKind[f.kind];
        if (f.kind == SourceKind::ClientDayFile) {
            const auto code = dayFileCode(f.path);
            auto s = clientDayFileSpan(f.path);
            if (!s) {
                survey.skipped.push_back({f.path, s.error().message()});
                continue;
            }
            stocks.insert({*marketOfTag(code->tag), code->digits});
            survey.days += s->records;
            span(s->first, s->last);
        } else if (f.kind == SourceKind::ClientExport || f.kind == SourceKind::BarTable) {
            auto read = readTextStocks(f.path);
            if (!read) {
                survey.skipped.push_back({f.path, read.error().message()});
                continue;
            }
            for (const StockBars& s : read->stocks) {
                stocks.insert({s.market, s.code});
                survey.days += static_cast<std::int64_t>(s.bars.size());
                for (const SourceBar& b : s.bars) span(b.date, b.date);
            }
        } else if (f.kind == SourceKind::ImportFile) {
            std::error_code ec;
            survey.days += static_cast<std::int64_t>(fs::file_size(f.path, ec) / ImportRecord::kSize);
        }
    }
    survey.stocks = static_cast<std::int64_t>(stocks.size());
    return survey;
}

BarImportOutcome importBars(const fs::path& appDir, const std::vector<fs::path>& paths, const BarImportOptions& options) {
    BarImporter importer(appDir, options);
    return importer.run(paths);
}

Result<ConvertOutcome> convertBars(const std::vector<fs::path>& paths, const fs::path& out, const std::vector<fs::path>& nameFiles) {
    ConvertOutcome outcome;
    const SourceScan scan = scanSources(paths);
    outcome.skipped = scan.skipped;
    NameBook names;
    for (const fs::path& f : nameFiles) loadNameFile(f, names, outcome.skipped);
    for (const SourceFile& f : scan.files)
        if (f.kind == SourceKind::NameList) loadNameFile(f.path, names, outcome.skipped);

    AtomicFileWriter writer(out);
    if (auto s = writer.open(); !s) return s.error();
    std::vector<std::byte> buffer;
    for (const SourceFile& f : scan.files) {
        if (f.kind == SourceKind::NameList) continue;
        if (f.kind == SourceKind::ImportFile) {
            outcome.skipped.push_back({f.path, "已是禾丰数据文件，不必转换"});
            continue;
        }
        auto read = readWholeSource(f);
        if (!read) {
            outcome.skipped.push_back({f.path, read.error().message()});
            continue;
        }
        for (StockBars& stock : read->stocks) {
            sortAndDropRepeatedDates(stock.bars);
            std::string name = stock.name.empty() ? names.find(stock.market, stock.code) : stock.name;
            if (name.empty()) name = knownIndexName(stock.market, stock.code);
            const std::string gbkName = name.empty() ? stock.code : storedNameOf(name);
            buffer.clear();
            std::vector<PastDay> past;
            bool fits = true;
            for (const SourceBar& bar : stock.bars) {
                auto day = storedDayOf(bar);
                if (!day) {
                    outcome.skipped.push_back({f.path, stock.code + "：" + day.error().message() + "，该股票未转换"});
                    fits = false;
                    break;
                }
                deriveDayFields(*day, past, bar.refPrice);
                past.push_back(PastDay::of(*day));
                ImportRecord r;
                r.setNameBytes(gbkName);
                r.setCodeBytes(stock.code);
                r.setMarket(static_cast<float>(marketNumber(stock.market)));
                r.setDay(*day);
                buffer.insert(buffer.end(), r.bytes.begin(), r.bytes.end());
            }
            if (!fits) continue;
            if (auto s = writer.write(buffer); !s) return s.error();
            const auto n = static_cast<std::int64_t>(stock.bars.size());
            outcome.records += n;
            ++outcome.stocks;
            if (nameMarksMarket(gbkName)) outcome.indexRecords += n;
        }
    }
    if (auto s = writer.commit(true); !s) return s.error();
    return outcome;
}

}  // namespace hf
