/*
 * Converts daily-bar sources into one file of 212-byte import records. Name lists are loaded first
 * so that names can be filled in. Each other source is then read whole, its bars are sorted with
 * repeated dates dropped, derived fields come from a per-stock DayDeriver, and the stock's records
 * go to an atomic writer. The target is replaced only when at least one record was written;
 * otherwise the call is refused with a summary of what was skipped.
 */
#include "import/bar_convert.h"

#include "base/atomic_file.h"
#include "import/client_day_file.h"
#include "import/day_deriver.h"
#include "import/import_check.h"
#include "import/import_record.h"
#include "import/stock_days.h"
#include "import/stock_names.h"

namespace hf {
namespace fs = std::filesystem;
namespace {

// The stocks of a source for conversion, whole.
Result<FileStocks> readWholeSource(const SourceFile& f) {
    if (f.kind == SourceKind::ClientDayFile) {
        const auto code = dayFileCode(f.path);
        const Market market = *marketOfTag(code->tag);
        // The empty span asks for every bar of the file, since nothing stored limits the read
        // here.
        auto read = readClientDayFile(f.path, market, code->digits, {});
        if (!read) return read.error();
        FileStocks out;
        out.stocks.push_back(StockBars{market, code->digits, {}, std::move(read->bars)});
        return out;
    }
    return readTextStocks(f.path);
}

// For example, three skipped sources give the first one's path and reason, then 另跳过 2 个文件; with
// none skipped, the bare sentence is returned.
std::string noBarsToConvertText(const std::vector<SkippedSource>& skipped) {
    std::string text = "没有可转换的日线数据";
    if (skipped.empty()) return text;
    text += "（跳过 " + skipped.front().path.string() + "：" + skipped.front().reason;
    if (skipped.size() > 1) text += "；另跳过 " + std::to_string(skipped.size() - 1) + " 个文件";
    return text + "）";
    return text;
}

}  // namespace

Result<ConvertOutcome> convertBars(const std::vector<fs::path>& paths, const fs::path& out,
                                   const std::vector<fs::path>& nameFiles) {
    ConvertOutcome outcome;
    const SourceScan scan = scanSources(paths);
    outcome.skipped = scan.skipped;
    NameBook names;
    // A given name file that fails stops the conversion before the output is opened; problems with
    // found name lists only join skipped.
    if (auto s = loadGivenNameFiles(nameFiles, names); !s) return s.error();
    loadFoundNameFiles(scan.files, names, outcome.skipped);

    AtomicFileWriter writer(out);
    if (auto s = writer.open(); !s) return s.error();
    // Each stock's records gather here first, so a stock with one unstorable bar writes none of
    // them.
    std::vector<std::byte> buffer;
    for (const SourceFile& f : scan.files) {
        if (f.kind == SourceKind::NameList) continue;
        if (f.kind == SourceKind::ImportFile) {
            outcome.skipped.push_back({f.path, "已是禾丰数据文件，不必转换"});
            continue;
        }
        auto read = readWholeSource(f);
        if (!read) {
            outcome.skipped.push_back(skippedFor(f.path, read.error()));
            continue;
        }
        for (StockBars& stock : read->stocks) {
            sortAndDropRepeatedDates(stock.bars);
            // The name comes from the source itself, then the name lists, then a known index name;
            // with none, the code fills the name bytes.
            std::string name = stock.name.empty() ? names.find(stock.market, stock.code) : stock.name;
            if (name.empty()) name = knownIndexName(stock.market, stock.code);
            const std::string gbkName = name.empty() ? stock.code : storedNameOf(name);
            buffer.clear();
            // Derived as the import derives them; no events file is at hand, so an ex-rights
            // day without the source's pre-close is a suspected one.
            DayDeriver deriver({{}, stock.market, stock.code, namedRiskWarning(gbkName)}, 0);
            bool fits = true;
            // The bars are in rising date order after sortAndDropRepeatedDates, so the deriver
            // sees each stock's history as it grew.
            for (const SourceBar& bar : stock.bars) {
                std::vector<ValueAtLimit> atLimit;
                auto day = storedDayOf(bar, &atLimit);
                for (const ValueAtLimit& v : atLimit) outcome.atLimit.push_back({f.path, atLimitText(stock.code, v)});
                if (!day) {
                    outcome.skipped.push_back({f.path, stock.code + "：" + day.error().message() + "，该股票未转换"});
                    fits = false;
                    break;
                }
                deriver.take(*day, bar.refPrice, DayDeriver::Fields::All);
                ImportRecord r;
                r.setNameBytes(gbkName);
                r.setCodeBytes(stock.code);
                r.setMarket(static_cast<float>(marketNumber(stock.market)));
                r.setDay(*day);
                buffer.insert(buffer.end(), r.bytes.begin(), r.bytes.end());
            }
            if (!fits) continue;
            if (auto s = writer.write(buffer); !s) return s.error();
            // Every bar counts here, since a stock that reaches this line had all of its bars
            // encoded.
            const auto n = static_cast<std::int64_t>(stock.bars.size());
            outcome.records += n;
            ++outcome.stocks;
            if (nameMarksMarket(gbkName)) outcome.indexRecords += n;
        }
    }
    // An empty import file would only look like a result: nothing is written then.
    if (outcome.records == 0) return hf::refused(noBarsToConvertText(outcome.skipped));
    // Only now is the target replaced; any earlier return leaves an existing file as it was.
    if (auto s = writer.commit(true); !s) return s.error();
    return outcome;
}

}  // namespace hf
