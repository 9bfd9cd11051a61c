/*
 * Reads a dividend table in any of three header layouts and turns each row into an ex-rights event
 * per 10 shares, tagged with its market. parseDividendTable walks the text line by line: the first
 * non-blank line is classified, fixes the delimiter and builds a TableReader, and its precheck
 * refuses a table with no date column or no source for the code. Every later line is split and
 * handed to TableReader::row. Rows with no ex-date, or whose code maps to no market, are counted
 * and left out. A cell that is not a number or lies out of bounds refuses the whole table, naming
 * its line and column. take moves the collected DividendTable out at the end.
 */
#include "import/dividend_tables.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "base/trim.h"
#include "import/delimited_text.h"
#include "import/demo_import.h"
#include "store/security_code.h"

namespace hf {
namespace {

// A tab anywhere in the header makes the whole table tab-separated; otherwise it is
// comma-separated. parseDividendTable splits every later line with the delimiter taken from the
// header and never chooses it again.
char delimiterOf(std::string_view headerLine) { return headerLine.find('\t') != std::string_view::npos ? '\t' : ','; }

// The fields of one line, split by libcsv.
std::optional<std::vector<std::string>> fieldsOf(std::string_view line, char delimiter) {
    // Each row reported overwrites fields, so a line that yields several rows keeps only the last.
    // A failed split gives nullopt, which parseDividendTable reports as unpaired quotes.
    std::vector<std::string> fields;
    if (!forEachDelimitedRow(line, delimiter, [&](const std::vector<std::string>& f) { fields = f; }))
        return std::nullopt;
    return fields;
}

std::vector<std::string> headerOf(std::string_view line) {
    // A header that cannot be split becomes empty, so every column lookup fails and the line is
    // classified NotADividendTable.
    auto fields = fieldsOf(line, delimiterOf(line)).value_or(std::vector<std::string>{});
    // Names are trimmed and lowercased, so for example "dividOperateDate" matches the lowercase
    // alias "dividoperatedate" listed in columnsOf.
    for (std::string& f : fields) f = lowerAscii(trimBlanks(f));
    // A byte order mark still on the first name would stop that column from matching, so it is cut
    // off here.
    if (!fields.empty() && fields.front().starts_with("\xEF\xBB\xBF")) fields.front().erase(0, 3);
    return fields;
}

bool hasAny(const std::vector<std::string>& header, std::initializer_list<std::string_view> names) {
    // columnOf gives a negative index when none of the names is in the header.
    return columnOf(header, names) >= 0;
}

// Where the values of an event stand in a table, and what one unit of the table is in shares
// or yuan per 10 shares.
struct EventColumns {
    // A value of -1 means the table has no such column. value() then reads it as 0, and cell()
    // reads it as an empty text.
    int code = -1, date = -1, cash = -1, bonus = -1, transfer = -1, combinedShares = -1, rights = -1, rightsPrice = -1;
    // The factor that turns a table's unit into a value per 10 shares: 1 for the Chinese layout,
    // which is already per 10, and 10 for the two per-share layouts.
    double per10 = 1;
};

// h must be the lowercased header from headerOf, which is why the English aliases are written in
// lowercase. Only TsCodeColumns has a combined-shares column. Only Per10Columns has the rights
// columns. NotADividendTable leaves every index at -1.
EventColumns columnsOf(DividendTableKind kind, const std::vector<std::string>& h) {
    EventColumns c;
    switch (kind) {
        case DividendTableKind::Per10Columns:
            c.code = columnOf(h, {"代码", "股票代码", "证券代码", "code", "symbol", "ts_code"});
            c.date = columnOf(h, {"除权除息日", "除权日"});
            c.cash = columnOf(h, {"派息", "派息(税前)", "派现"});
            c.bonus = columnOf(h, {"送股"});
            c.transfer = columnOf(h, {"转增"});
            c.rights = columnOf(h, {"配股", "配股方案"});
            c.rightsPrice = columnOf(h, {"配股价格", "配股价"});
            break;
        case DividendTableKind::TsCodeColumns:
            c.code = columnOf(h, {"ts_code"});
            c.date = columnOf(h, {"ex_date"});
            c.cash = columnOf(h, {"cash_div_tax", "cash_div"});
            c.bonus = columnOf(h, {"stk_bo_rate"});
            c.transfer = columnOf(h, {"stk_co_rate"});
            c.combinedShares = columnOf(h, {"stk_div"});
            c.per10 = 10;
            break;
        case DividendTableKind::BaostockColumns:
            c.code = columnOf(h, {"code"});
            c.date = columnOf(h, {"dividoperatedate"});
            c.cash = columnOf(h, {"dividcashpsbeforetax"});
            c.bonus = columnOf(h, {"dividstocksps"});
            c.transfer = columnOf(h, {"dividreservetostockps"});
            c.per10 = 10;
            break;
        case DividendTableKind::NotADividendTable:
            break;
    }
    return c;
}

// A cell that says "none": empty, or how pandas and the libraries write a missing value.
bool isNone(std::string_view text) {
    const std::string t = lowerAscii(trimBlanks(text));
    return t.empty() || t == "--" || t == "-" || t == "nan" || t == "none" || t == "null" || t == "nat";
}

std::optional<double> numberOf(std::string_view text) {
    text = trimBlanks(text);
    // A "none" cell reads as 0, so a missing cash or share value means nothing was paid rather
    // than an error.
    if (isNone(text)) return 0.0;
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole trimmed text must be read: "1.5元", "1,000" and "+0.3" are refused. An "inf" is
    // refused by the isfinite test, while "nan" has already counted as none.
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// yyyymmdd from "2017-05-25", "2017/05/25", "20170525", with a time of day 00:00:00 allowed.
// The exchanges opened in 1990: an earlier date is no ex-rights day.
std::optional<std::int32_t> dateOf(std::string_view text) {
    text = trimBlanks(text);
    // Only a midnight time is cut, so "2017-05-25 00:00:00" becomes "2017-05-25". Any other time
    // of day stays in the text and is left to dateCellOf.
    if (text.ends_with(" 00:00:00")) text.remove_suffix(9);
    const auto date = dateCellOf(text);
    // An earlier date gives nullopt, which row turns into a cell error for that line rather than a
    // skipped row.
    if (!date || *date < 19900101) return std::nullopt;
    return date;
}

// Per-share figures times ten, without the noise of the binary product (0.3 × 10).
double per10Of(double value, double factor) { return factor == 1 ? value : std::round(value * factor * 1e8) / 1e8; }

// Collects the events of one table row by row. It keeps the column indexes, the header names as
// written (for messages), and a code taken from the file name, which stands in for tables that
// have no code column.
class TableReader {
public:
    // header is the lowercased form used to find columns. headerLine is split again and only
    // trimmed, so error messages show the column names as the file writes them.
    TableReader(DividendTableKind kind, const std::vector<std::string>& header, std::string_view headerLine,
                std::optional<SecurityCode> stemCode)
        : m_columns(columnsOf(kind, header)), m_stemCode(std::move(stemCode)) {
        m_table.kind = kind;
        m_headerNames = fieldsOf(headerLine, delimiterOf(headerLine)).value_or(std::vector<std::string>{});
        for (auto& n : m_headerNames) n = std::string(trimBlanks(n));
    }

    // Must pass before any row is read. row dereferences the code, which comes from m_stemCode
    // only when there is no code column, and this check makes sure one of the two exists.
    Status precheck() const {
        if (m_columns.date < 0) return hf::refused("没有除权除息日列");
        if (m_columns.code < 0 && !m_stemCode) return hf::refused("没有股票代码列，文件名也不是股票代码");
        return success();
    }

    Status row(const std::vector<std::string>& f, std::size_t line);

    // Moves the table out, leaving the reader empty. It is called once, after the last row.
    DividendTable take() { return std::move(m_table); }

private:
    // A missing column or a short row reads as an empty cell. isNone counts that as none, so a
    // short row's numbers become 0 and a row without its date cell is skipped.
    std::string_view cell(const std::vector<std::string>& f, int column) const {
        return column >= 0 && static_cast<std::size_t>(column) < f.size() ? std::string_view(f[column])
                                                                          : std::string_view{};
    }
    std::string columnName(int column) const {
        return column >= 0 && static_cast<std::size_t>(column) < m_headerNames.size() ? m_headerNames[column]
                                                                                      : std::string("?");
    }
    // The message has the form 第{line}行「{name}」列{what}. The line number counts every physical line
    // of the file, blank lines and the header included.
    Error cellError(std::size_t line, int column, std::string what) const {
        return hf::refused("第" + std::to_string(line) + "行「" + columnName(column) + "」列" + what);
    }
    // An absent column gives 0 with no scaling. For example, a cash_div of 0.3 per share with
    // per10 = 10 gives 3.0, without the binary noise of 0.3 × 10.
    Result<double> value(const std::vector<std::string>& f, std::size_t line, int column) const {
        if (column < 0) return 0.0;
        const auto v = numberOf(cell(f, column));
        if (!v) return cellError(line, column, "的值不是数字：" + std::string(trimBlanks(cell(f, column))));
        return per10Of(*v, m_columns.per10);
    }

    EventColumns m_columns;
    std::vector<std::string> m_headerNames;
    std::optional<SecurityCode> m_stemCode;
    DividendTable m_table;
};

Status TableReader::row(const std::vector<std::string>& f, std::size_t line) {
    const std::string_view dateText = cell(f, m_columns.date);
    // A row with no ex-date is a plan or a no-payout row: it is counted in notCarriedOut and left
    // out.
    if (isNone(dateText)) {
        ++m_table.notCarriedOut;
        return success();
    }
    const auto date = dateOf(dateText);
    if (!date) return cellError(line, m_columns.date, "不是日期：" + std::string(trimBlanks(dateText)));
    // The code from the file name is only a fallback. When the table has a code column, it always
    // wins, and a cell that cannot be parsed refuses the table.
    std::optional<SecurityCode> code = m_stemCode;
    if (m_columns.code >= 0) {
        code = parseSecurityCode(cell(f, m_columns.code));
        if (!code)
            return cellError(line, m_columns.code,
                             "的股票代码无法识别：" + std::string(trimBlanks(cell(f, m_columns.code))));
    }
    const ExchangeTag tag = exchangeOf(*code);
    const auto market = marketOfTag(tag);
    // A code whose exchange tag maps to no market is counted in otherMarket and skipped without
    // error.
    if (!market) {
        ++m_table.otherMarket;
        return success();
    }
    ExRightsEvent e;
    e.code = code->digits;
    e.date = *date;
    // Pairs each column with the field it fills, so that the five values share one read-and-check
    // loop.
    struct Part {
        int column;
        double* target;
    };
    const Part parts[] = {{m_columns.cash, &e.cashPer10},
                          {m_columns.bonus, &e.bonusPer10},
                          {m_columns.transfer, &e.transferPer10},
                          {m_columns.rights, &e.rightsPer10},
                          {m_columns.rightsPrice, &e.rightsPrice}};
    // Columns are read in the order cash, bonus, transfer, rights, rights price, and the first bad
    // cell in that order refuses the table. An absent column leaves the field at 0.
    for (const Part& p : parts) {
        auto v = value(f, line, p.column);
        if (!v) return v.error();
        *p.target = *v;
    }
    // A table giving only the sum of bonus and transfer shares: taken as bonus shares (the
    // reference price is the same).
    int bonusColumn = m_columns.bonus;
    // The combined column is used only when both separate share values are zero. For example,
    // stk_div 0.5 with per10 = 10 gives bonusPer10 = 5. bonusColumn follows it, so an
    // out-of-bounds message points at the column actually read.
    if (e.bonusPer10 == 0 && e.transferPer10 == 0 && m_columns.combinedShares >= 0) {
        auto v = value(f, line, m_columns.combinedShares);
        if (!v) return v.error();
        e.bonusPer10 = *v;
        bonusColumn = m_columns.combinedShares;
    }
    if (const auto bound = valueOutOfBounds(e)) {
        const std::string_view which = bound->column;
        // valueOutOfBounds names the field by its events-file column name, which is mapped back
        // here to the table's column. Any name other than the first four is taken to be the rights
        // price.
        const int column = which == "cash_per10"       ? m_columns.cash
                           : which == "bonus_per10"    ? bonusColumn
                           : which == "transfer_per10" ? m_columns.transfer
                           : which == "rights_per10"   ? m_columns.rights
                                                       : m_columns.rightsPrice;
        return cellError(line, column,
                         "的值 " + std::string(trimBlanks(cell(f, column))) + " 超出范围（" + bound->what + "）");
    }
    // Events are kept in table order. Duplicates are not merged here.
    m_table.events.push_back({*market, std::move(e)});
    return success();
}

}  // namespace

// The checks run in a fixed order: the ts_code layout first, then the per-share layout, then the
// Chinese per-10 layout. A header matching several is given the first kind. Names are compared
// after lowercasing.
DividendTableKind classifyDividendHeader(std::string_view headerLine) {
    const auto h = headerOf(headerLine);
    if (hasAny(h, {"ex_date"}) && hasAny(h, {"ts_code"}) && hasAny(h, {"stk_div", "cash_div", "cash_div_tax"}))
        return DividendTableKind::TsCodeColumns;
    if (hasAny(h, {"dividoperatedate"}) && hasAny(h, {"dividcashpsbeforetax", "dividstocksps"}))
        return DividendTableKind::BaostockColumns;
    if (hasAny(h, {"除权除息日", "除权日"}) && hasAny(h, {"送股", "转增", "派息", "派现", "配股"}))
        return DividendTableKind::Per10Columns;
    return DividendTableKind::NotADividendTable;
}

Result<DividendTable> parseDividendTable(std::string_view text, std::string_view fileStem) {
    // The byte order mark is removed once, at the start of the text. Later lines are not checked
    // for it.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::optional<TableReader> reader;
    char delimiter = ',';
    std::optional<SecurityCode> stemCode = parseSecurityCode(fileStem);
    // line counts every physical line, blank ones included, so the numbers in messages match the
    // file's own lines.
    for (std::size_t line = 1; !text.empty(); ++line) {
        const auto end = text.find('\n');
        const std::string_view raw = trimBlanks(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (raw.empty()) continue;
        // The first non-blank line must be a dividend-table header; otherwise the whole text is
        // refused.
        if (!reader) {
            const DividendTableKind kind = classifyDividendHeader(raw);
            if (kind == DividendTableKind::NotADividendTable) return hf::refused("不是分红送配表");
            delimiter = delimiterOf(raw);
            reader.emplace(kind, headerOf(raw), raw, stemCode);
            if (auto s = reader->precheck(); !s) return s.error();
            continue;
        }
        const auto fields = fieldsOf(raw, delimiter);
        // Each line is split on its own, so a quoted field cannot run on to the next line; such a
        // line is refused as having unpaired quotes.
        if (!fields) return hf::refused("第" + std::to_string(line) + "行的引号不成对");
        if (auto s = reader->row(*fields, line); !s) return s.error();
    }
    // Text that is empty or holds only blank lines has no header and is refused.
    if (!reader) return hf::refused("没有列标题行");
    return reader->take();
}

}  // namespace hf
