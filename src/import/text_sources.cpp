/*
 * Recognizes and parses the text sources of an import: client exports that open with a title line,
 * column tables in three header styles, and name lists. parseTextSource first refuses any text
 * with an overlong line. classifyText then picks the kind from the first non-blank line, and the
 * matching parser reads rows through forEachDelimitedRow. Bar parsers turn prices into thousandths
 * and scale volume and amount by the divisors in BarColumns. The first bad row ends a parse with
 * its error, while rows of unstored markets, suspended days and trailer lines are counted or
 * skipped instead of failing.
 */
#include "import/text_sources.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <optional>

#include "base/trim.h"
#include "import/delimited_text.h"
#include "import/demo_import.h"

namespace hf {
namespace {

// The first non-blank lines of a text, at most n.
std::vector<std::string_view> firstLines(std::string_view text, std::size_t n) {
    std::vector<std::string_view> lines;
    while (!text.empty() && lines.size() < n) {
        const auto end = text.find('\n');
        // Trimming means a line of only blanks is not counted. A last line without '\n' is still
        // taken.
        const std::string_view line = trimBlanks(text.substr(0, end));
        if (!line.empty()) lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// Splits on runs of spaces and tabs only, so repeated blanks never give empty words. "600000 浦发银行
// 日线 不复权" gives four words.
std::vector<std::string> splitWords(std::string_view line) {
    std::vector<std::string> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.emplace_back(line.substr(start, i - start));
    }
    return words;
}

std::vector<std::string> headerFields(std::string_view line) {
    // Any tab in the line makes the whole line tab-separated; otherwise it splits on commas. Names
    // are trimmed and lowered, so " Date " matches "date".
    const char delimiter = line.find('\t') != std::string_view::npos ? '\t' : ',';
    std::vector<std::string> fields;
    for (std::size_t start = 0;;) {
        const auto end = line.find(delimiter, start);
        fields.push_back(lowerAscii(trimBlanks(line.substr(start, end - start))));
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return fields;
}

bool isTitleLine(std::string_view line) {
    const auto words = splitWords(line);
    // 日线 must stand as a word of its own; "日线数据" written as one word does not make a title.
    return std::find(words.begin(), words.end(), "日线") != words.end();
}

std::optional<double> number(std::string_view text) {
    text = trimBlanks(text);
    // from_chars rejects a leading '+', so it is dropped first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // Far beyond any price or turnover: such a number is no value of a day.
    constexpr double kLargest = 1e15;
    // The whole trimmed text must be consumed, so "12.5元" or an empty cell gives no value. The
    // negated comparison also rejects NaN and infinity.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !(std::fabs(v) < kLargest)) return std::nullopt;
    return v;
}

// Column positions of a table of bars and the units its numbers come in.
struct BarColumns {
    // -1 marks a column missing from the header; rawRowOf reads a missing column as empty text.
    int date = -1, code = -1, open = -1, high = -1, low = -1, close = -1, preClose = -1, volume = -1, amount = -1,
        status = -1, adjust = -1;
    // Both fields are divisors: volume / volumePerLot gives lots, and amount / amountPerThousand
    // gives thousands of yuan.
    double volumePerLot = 1;       // source volume units in one lot
    double amountPerThousand = 1;  // source amount units in one thousand yuan
};

BarColumns columnsOf(TextKind kind, const std::vector<std::string>& h) {
    BarColumns c;
    // Each kind looks up its own header names. The ts_code kind takes volume and amount as given.
    // The tradestatus kind converts shares to lots and yuan to thousands. The Chinese kinds
    // convert only the amount here.
    switch (kind) {
        case TextKind::ClientExport:
        case TextKind::ChineseColumns:
            c.date = columnOf(h, {"日期"});
            c.code = columnOf(h, {"股票代码", "代码"});
            c.open = columnOf(h, {"开盘"});
            c.high = columnOf(h, {"最高"});
            c.low = columnOf(h, {"最低"});
            c.close = columnOf(h, {"收盘"});
            c.volume = columnOf(h, {"成交量"});
            c.amount = columnOf(h, {"成交额"});
            // Volume stays at 1 for these kinds; parseClientExport replaces it with the unit it
            // infers from the rows.
            c.amountPerThousand = 1000;
            break;
        case TextKind::TsCodeColumns:
            c.date = columnOf(h, {"trade_date"});
            c.code = columnOf(h, {"ts_code"});
            c.open = columnOf(h, {"open"});
            c.high = columnOf(h, {"high"});
            c.low = columnOf(h, {"low"});
            c.close = columnOf(h, {"close"});
            c.preClose = columnOf(h, {"pre_close"});
            c.volume = columnOf(h, {"vol"});
            c.amount = columnOf(h, {"amount"});
            break;
        case TextKind::BaostockColumns:
            c.date = columnOf(h, {"date"});
            c.code = columnOf(h, {"code"});
            c.open = columnOf(h, {"open"});
            c.high = columnOf(h, {"high"});
            c.low = columnOf(h, {"low"});
            c.close = columnOf(h, {"close"});
            c.preClose = columnOf(h, {"preclose"});
            c.volume = columnOf(h, {"volume"});
            c.amount = columnOf(h, {"amount"});
            c.status = columnOf(h, {"tradestatus"});
            c.adjust = columnOf(h, {"adjustflag"});
            c.volumePerLot = 100;
            c.amountPerThousand = 1000;
            break;
        default:
            break;
    }
    return c;
}

// A row's raw numbers before the volume unit is known.
struct RawRow {
    std::int32_t date;
    double open, high, low, close, volume, amount;
    std::optional<double> preClose;
};

// Rounds to the nearest thousandth: 10.235 yuan becomes 10235.
std::int64_t thousandths(double yuan) { return std::llround(yuan * 1000.0); }

// Stocks of a table, keyed by market and code in order of first appearance.
class StockGroups {
public:
    // Returns the stock's bar list, creating it the first time the stock is seen. The map stores
    // positions in m_stocks, so stocks keep the order in which they first appear. A returned
    // reference may dangle once a later new stock makes the vector grow.
    StockBars& of(Market market, const std::string& code) {
        const auto key = std::make_pair(market, code);
        auto [it, inserted] = m_index.try_emplace(key, m_stocks.size());
        if (inserted) m_stocks.push_back(StockBars{market, code, {}, {}});
        return m_stocks[it->second];
    }
    std::vector<StockBars> take() { return std::move(m_stocks); }

private:
    std::map<std::pair<Market, std::string>, std::size_t> m_index;
    std::vector<StockBars> m_stocks;
};

struct Located {
    std::optional<Market> market;
    ExchangeTag tag = ExchangeTag::Other;
    std::string digits;
};

// The market is empty when the tag maps to no stored market. Callers count such rows instead of
// failing.
Located locate(const SecurityCode& code, ExchangeTag fallbackTag) {
    const ExchangeTag tag = exchangeOf(code, fallbackTag);
    return {marketOfTag(tag), tag, code.digits};
}

std::string rowError(std::int64_t line, std::string_view what) {
    return "第 " + std::to_string(line) + " 行" + std::string(what);
}

// All six required numbers must parse and be non-negative, or the row is refused naming the bad
// cell. Pre-close is optional and kept only when positive, so a blank or 0 leaves refPrice unset.
Result<RawRow> rawRowOf(const std::vector<std::string>& f, const BarColumns& c, std::int64_t line) {
    auto field = [&](int i) -> std::string_view {
        return i >= 0 && static_cast<std::size_t>(i) < f.size() ? std::string_view(f[static_cast<std::size_t>(i)])
                                                                : std::string_view();
    };
    RawRow r{};
    const auto date = dateCellOf(field(c.date));
    if (!date) return hf::refused(rowError(line, "的日期无法识别：" + shownText(field(c.date))));
    r.date = *date;
    // targets and columns are parallel arrays in the same order.
    double* targets[] = {&r.open, &r.high, &r.low, &r.close, &r.volume, &r.amount};
    const int columns[] = {c.open, c.high, c.low, c.close, c.volume, c.amount};
    for (int k = 0; k < 6; ++k) {
        const auto v = number(field(columns[k]));
        if (!v || *v < 0) return hf::refused(rowError(line, "的数值无法识别：" + shownText(field(columns[k]))));
        *targets[k] = *v;
    }
    if (c.preClose >= 0)
        if (const auto v = number(field(c.preClose)); v && *v > 0) r.preClose = *v;
    return r;
}

SourceBar barOf(const RawRow& r, double volumePerLot, double amountPerThousand) {
    SourceBar b;
    b.date = r.date;
    b.open = thousandths(r.open);
    b.high = thousandths(r.high);
    b.low = thousandths(r.low);
    b.close = thousandths(r.close);
    // Example with divisors 100 and 1000: 123456 shares give 1235 lots, and 1234567 yuan give
    // 1235.
    b.volume = std::llround(r.volume / volumePerLot);
    b.amount = std::llround(r.amount / amountPerThousand);
    // refPrice stays in yuan as a float, unlike the prices, which are kept in thousandths.
    if (r.preClose) b.refPrice = static_cast<float>(*r.preClose);
    return b;
}

// Shares or lots in a client export: the average price (amount ÷ volume) of a day lies near
// its close when the volume counts shares, a hundred times higher when it counts lots.
std::optional<double> exportVolumePerLot(const std::vector<RawRow>& rows) {
    // Scans from the newest row backwards and decides on the first row with positive volume, close
    // and amount. Example: close 10 and amount 1000000. A volume of 100000 gives ratio 1, meaning
    // shares, so 100 per lot. A volume of 1000 gives ratio 100, meaning lots already.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it) {
        if (it->volume <= 0 || it->close <= 0 || it->amount <= 0) continue;
        const double ratio = it->amount / it->volume / it->close;
        if (ratio > 0.5 && ratio < 2) return 100.0;
        if (ratio > 50 && ratio < 200) return 1.0;
        // A traded day whose ratio falls in neither band leaves the unit undecided, and the export
        // is refused.
        return std::nullopt;
    }
    return 100.0;  // no traded day: the unit changes nothing
}

Result<TextSource> parseClientExport(std::string_view text, std::string_view fileStem) {
    TextSource out;
    out.kind = TextKind::ClientExport;
    const auto titleEnd = text.find('\n');
    // The title holds an optional code and name, then 日线, then the adjustment word.
    const auto words = splitWords(trimBlanks(text.substr(0, titleEnd)));
    const auto daily = std::find(words.begin(), words.end(), "日线");
    if (words.empty() || daily == words.end()) return hf::refused("第 1 行不是导出文件的标题");
    // A title that ends at 日线 is accepted; any following word other than 不复权 refuses the file.
    if (daily + 1 != words.end() && *(daily + 1) != "不复权")
        return hf::refused("这是" + shownText(*(daily + 1)) +
                           "数据；只能存入不复权数据，请在软件中选择“不复权”重新导出");
    // The words before 日线 are the code and the name; a title may carry neither.
    std::string name;
    // The first word is taken as the code; the words between it and 日线 are joined without spaces,
    // so "浦发 银行" becomes "浦发银行".
    if (daily != words.begin())
        for (auto w = words.begin() + 1; w != daily; ++w) name += *w;

    // A code in the title wins over one in the file name. The file name's tag still serves as the
    // fallback exchange.
    const auto titleCode = daily != words.begin() ? parseSecurityCode(words.front()) : std::nullopt;
    const auto stemCode = parseSecurityCode(fileStem);
    if (!titleCode && !stemCode) return hf::refused("标题和文件名都没有股票代码");
    const SecurityCode code = titleCode ? *titleCode : *stemCode;
    const Located where = locate(code, stemCode ? stemCode->tag : ExchangeTag::None);

    std::string_view rest = titleEnd == std::string_view::npos ? std::string_view() : text.substr(titleEnd + 1);
    const auto header = firstLines(rest, 1);
    if (header.empty()) return hf::refused("没有列标题行");
    const char delimiter = header.front().find('\t') != std::string_view::npos ? '\t' : ',';
    const BarColumns columns = columnsOf(TextKind::ClientExport, headerFields(header.front()));
    if (std::min(
            {columns.date, columns.open, columns.high, columns.low, columns.close, columns.volume, columns.amount}) < 0)
        return hf::refused("列标题不全（需要 日期 开盘 最高 最低 收盘 成交量 成交额）");

    std::vector<RawRow> rows;
    std::optional<Error> failure;
    std::int64_t line = 1;
    bool headerSeen = false;
    const bool wellFormed = forEachDelimitedRow(rest, delimiter, [&](const std::vector<std::string>& f) {
        ++line;
        // Rows after a failure are still delivered but ignored, so only the first error is
        // returned.
        if (failure) return;
        if (!headerSeen) {
            headerSeen = true;
            return;
        }
        // The source line closes the file: "#数据来源:…", without "#" in older versions.
        if (!f.empty() && (f.front().starts_with("#") || f.front().find("数据来源") != std::string::npos)) return;
        auto r = rawRowOf(f, columns, line);
        if (!r)
            failure = r.error();
        else
            rows.push_back(*r);
    });
    // A bad row is reported ahead of unbalanced quotes.
    if (failure) return *failure;
    if (!wellFormed) return hf::refused("文本格式有误（引号不成对）");
    out.rows = static_cast<std::int64_t>(rows.size());
    // An export of an unstored market gives no stocks, and all of its rows are counted as
    // other-market rows.
    if (!where.market) {
        out.otherMarketRows = out.rows;
        return out;
    }
    double volumePerLot = 1;
    // Index volume is kept as given; only stocks need the choice between shares and lots.
    if (!isIndexCode(*where.market, where.digits)) {
        const auto unit = exportVolumePerLot(rows);
        if (!unit) return hf::refused("成交量单位无法确定（成交额 ÷ 成交量 与价格不符）");
        volumePerLot = *unit;
    }
    StockBars stock{*where.market, where.digits, name, {}};
    stock.bars.reserve(rows.size());
    // Exports give the amount in yuan, so 1000 yuan make one stored unit.
    for (const RawRow& r : rows) stock.bars.push_back(barOf(r, volumePerLot, 1000));
    out.stocks.push_back(std::move(stock));
    if (!name.empty()) out.names.push_back({*where.market, where.digits, name});
    return out;
}

Result<TextSource> parseTable(std::string_view text, TextKind kind, std::string_view fileStem) {
    TextSource out;
    out.kind = kind;
    const auto first = firstLines(text, 1);
    // A blank text gives an empty header, so every required column is -1 and the table is refused.
    const char delimiter = !first.empty() && first.front().find('\t') != std::string_view::npos ? '\t' : ',';
    const std::vector<std::string> header = first.empty() ? std::vector<std::string>{} : headerFields(first.front());
    const BarColumns columns = columnsOf(kind, header);
    if (std::min(
            {columns.date, columns.open, columns.high, columns.low, columns.close, columns.volume, columns.amount}) < 0)
        return hf::refused("列标题不全（需要日期、开高低收、成交量和成交额）");
    const auto stemCode = parseSecurityCode(fileStem);
    // Without a code column, every row belongs to the stock named by the file.
    if (columns.code < 0 && !stemCode) return hf::refused("没有股票代码列，文件名也不是股票代码");

    StockGroups groups;
    std::optional<Error> failure;
    std::int64_t line = 0;
    const bool wellFormed = forEachDelimitedRow(text, delimiter, [&](const std::vector<std::string>& f) {
        // The first delivered row is the header and is skipped; after a failure the remaining rows
        // are ignored.
        if (failure || line++ == 0) return;
        auto field = [&](int i) -> std::string_view {
            return i >= 0 && static_cast<std::size_t>(i) < f.size() ? f[i] : std::string_view();
        };
        // One row whose adjustflag is not "3" refuses the whole file.
        if (columns.adjust >= 0 && trimBlanks(field(columns.adjust)) != "3") {
            failure = hf::refused("这是复权数据（adjustflag 不是 3）；只能存入不复权数据");
            return;
        }
        // rows counts every data row, including suspended and other-market ones. A suspended day
        // (tradestatus 0) adds no bar.
        ++out.rows;
        if (columns.status >= 0 && trimBlanks(field(columns.status)) == "0") {
            ++out.suspendedRows;
            return;
        }
        std::optional<SecurityCode> code = columns.code >= 0 ? parseSecurityCode(field(columns.code)) : stemCode;
        if (!code) {
            failure = hf::refused(rowError(line, "的股票代码无法识别：" + shownText(field(columns.code))));
            return;
        }
        // The file name's tag is the fallback only when codes come from the file name. Codes from
        // a code column rely on their own tag.
        const Located where = locate(*code, stemCode && columns.code < 0 ? stemCode->tag : ExchangeTag::None);
        if (!where.market) {
            ++out.otherMarketRows;
            return;
        }
        auto r = rawRowOf(f, columns, line);
        if (!r) {
            failure = r.error();
            return;
        }
        groups.of(*where.market, where.digits)
            .bars.push_back(barOf(*r, columns.volumePerLot, columns.amountPerThousand));
    });
    if (failure) return *failure;
    if (!wellFormed) return hf::refused("文本格式有误（引号不成对）");
    out.stocks = groups.take();
    return out;
}

Result<TextSource> parseNameList(std::string_view text) {
    TextSource out;
    out.kind = TextKind::NameList;
    const auto first = firstLines(text, 1);
    if (first.empty()) return hf::refused("没有列标题行");
    const char delimiter = first.front().find('\t') != std::string_view::npos ? '\t' : ',';
    const auto header = headerFields(first.front());
    const int codeColumn = columnOf(header, {"ts_code", "code", "股票代码", "代码", "symbol"});
    const int nameColumn = columnOf(header, {"name", "code_name", "股票名称", "名称", "股票简称", "简称"});
    if (codeColumn < 0 || nameColumn < 0) return hf::refused("列标题不全（需要代码列和名称列）");
    std::int64_t line = 0;
    const bool wellFormed = forEachDelimitedRow(text, delimiter, [&](const std::vector<std::string>& f) {
        // Unlike bar tables, rows shorter than either column, or whose code cannot be parsed, are
        // skipped without an error and are not counted.
        if (line++ == 0 || static_cast<std::size_t>(std::max(codeColumn, nameColumn)) >= f.size()) return;
        const auto code = parseSecurityCode(f[static_cast<std::size_t>(codeColumn)]);
        if (!code) return;
        const Located where = locate(*code, ExchangeTag::None);
        if (!where.market) {
            ++out.otherMarketRows;
            return;
        }
        ++out.rows;
        out.names.push_back(
            {*where.market, where.digits, std::string(trimBlanks(f[static_cast<std::size_t>(nameColumn)]))});
    });
    if (!wellFormed) return hf::refused("文本格式有误（引号不成对）");
    return out;
}

}  // namespace

// Lines are counted from 1. A line's length excludes its '\n' but includes any '\r', and a last
// line without '\n' is checked too.
std::optional<std::int64_t> firstOverlongLine(std::string_view text) {
    std::int64_t line = 1;
    for (std::size_t start = 0; start < text.size(); ++line) {
        const auto end = std::min(text.find('\n', start), text.size());
        if (end - start > kMaxTextLineBytes) return line;
        start = end + 1;
    }
    return std::nullopt;
}

Error overlongLineError(std::int64_t line) {
    return hf::refused(rowError(line, "过长（超过 " + std::to_string(kMaxTextLineBytes) + " 字节），不是日线或名称表"));
}

// Only the first non-blank line decides the kind; the second is checked only for length. The
// checks run in order, so a header with ts_code and trade_date is a ts_code table even if it also
// has 日期. A header with any date column is never taken for a name list, even when it has code and
// name columns.
TextKind classifyText(std::string_view head) {
    const auto lines = firstLines(head, 2);
    if (lines.empty()) return TextKind::Unknown;
    for (std::string_view line : lines)
        if (line.size() > kMaxTextLineBytes) return TextKind::Unknown;
    if (isTitleLine(lines.front())) return TextKind::ClientExport;
    const auto h = headerFields(lines.front());
    auto has = [&](std::string_view name) { return std::find(h.begin(), h.end(), name) != h.end(); };
    if (has("ts_code") && has("trade_date")) return TextKind::TsCodeColumns;
    if (has("date") && has("code") && has("tradestatus")) return TextKind::BaostockColumns;
    if (has("日期") && has("开盘") && has("收盘")) return TextKind::ChineseColumns;
    const bool hasDate = has("date") || has("trade_date") || has("日期");
    if (!hasDate && columnOf(h, {"ts_code", "code", "股票代码", "代码", "symbol"}) >= 0 &&
        columnOf(h, {"name", "code_name", "股票名称", "名称", "股票简称", "简称"}) >= 0)
        return TextKind::NameList;
    return TextKind::Unknown;
}

Result<TextSource> parseTextSource(std::string_view text, std::string_view fileStem) {
    // The whole text is checked first, so no parser meets a line longer than kMaxTextLineBytes.
    if (const auto line = firstOverlongLine(text)) return overlongLineError(*line);
    switch (classifyText(text)) {
        case TextKind::ClientExport:
            return parseClientExport(text, fileStem);
        case TextKind::ChineseColumns:
            return parseTable(text, TextKind::ChineseColumns, fileStem);
        case TextKind::TsCodeColumns:
            return parseTable(text, TextKind::TsCodeColumns, fileStem);
        case TextKind::BaostockColumns:
            return parseTable(text, TextKind::BaostockColumns, fileStem);
        case TextKind::NameList:
            return parseNameList(text);
        case TextKind::Unknown:
            break;
    }
    return hf::refused("无法识别的文件格式");
}

}  // namespace hf
