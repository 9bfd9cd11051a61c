/*
 * Builds and writes the CSV of a result list. Each row joins the market letter, the code as a text
 * formula, the shown name, the optional sort key, and fields read from the stock's newest day. A
 * stock whose market, day file or newest day is missing gets three empty trailing fields rather
 * than an error.
 */
#include "query/list_export.h"

#include <cmath>

#include "base/atomic_file.h"
#include "base/csv_cell.h"
#include "base/numbers.h"
#include "query/market_lists.h"
#include "store/absent_values.h"
#include "store/security_code.h"

namespace hf {
namespace {

// An absent key leaves its cell empty.
std::string keyText(double key) {
    if (std::isnan(key)) return {};
    // A key that survives the round trip through float is printed at single precision, so 1.1f
    // widened to double prints as 1.1 rather than 1.100000023841858.
    const auto single = static_cast<float>(key);
    return static_cast<double>(single) == key ? shortestText(single) : shortestText(key);
}

// Date, close and change of the stock's newest day, or three empty fields.
std::string newestDayFields(const Store& store, const ResultRecord& r) {
    const auto market = marketFromNumber(r.market);
    if (!market) return ",,";
    auto file = openDayFile(store, *market, r.codeText());
    if (!file || !*file) return ",,";
    auto latest = (*file)->latest();
    if (!latest || !*latest) return ",,";
    const StockDayRecord& d = **latest;
    const auto change = presentValue(d, &StockDayRecord::ChangeRate);
    const int decimals = priceDecimals(*market, r.codeText());
    // Close is stored in thousandths, so 12340 prints as 12.34 with two decimals or 12.340 with
    // three.
    const std::string close = (atLongLimit(d.Close) ? kAtLimitMark : "") + FormatFixed(d.Close / 1000.0, decimals);
    return csvCell(std::to_string(d.Date)) + ',' + csvCell(close) + ',' +
           (change ? csvCell(FormatFixed(*change) + '%') : std::string());
}

}  // namespace

std::string codeField(std::string_view code) {
    // A code as a formula of text, so spreadsheets keep its leading zeros (000001).
    if (isFileSafeCode(code)) return "=\"" + std::string(code) + '"';
    // A code that is not file-safe is written as ordinary quoted text.
    return csvCell(code);
}

std::string shownName(const FullNames& fullNames, const ResultRecord& r) {
    const auto market = marketFromNumber(r.market);
    return market ? fullNames.shown(*market, r.codeText(), r.nameText()) : r.nameText();
}

std::string listCsvText(const Store& store, std::span<const ResultRecord> records, std::string_view sortKeyTitle) {
    const FullNames fullNames = fullNamesOrNone(store);
    std::string text = "\xEF\xBB\xBF市场,代码,名称,";
    if (!sortKeyTitle.empty()) text += csvCell(sortKeyTitle) + ',';
    text += "日期,收盘,涨跌幅\r\n";
    for (const ResultRecord& r : records) {
        const auto market = marketFromNumber(r.market);
        text += std::string(market ? marketChar(*market) : "") + ',' + codeField(r.codeText()) + ',' +
                csvCell(shownName(fullNames, r)) + ',';
        if (!sortKeyTitle.empty()) text += csvCell(keyText(r.sortKey)) + ',';
        text += newestDayFields(store, r) + "\r\n";
    }
    return text;
}

Status exportListCsv(const Store& store, std::span<const ResultRecord> records, const std::filesystem::path& file,
                     std::string_view sortKeyTitle) {
    const std::string text = listCsvText(store, records, sortKeyTitle);
    return writeFileAtomically(file, std::as_bytes(std::span(text.data(), text.size())));
}

}  // namespace hf
