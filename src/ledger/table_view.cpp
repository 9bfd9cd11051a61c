/*
 * Turns a TableView into the titles and cell text of its shown columns. shownColumns resolves each
 * shown name to its column entry, and shownTitles and shownCells both walk that same list, so
 * titles and cells stay aligned. A stored row is read by each column's position in the column
 * table, which storedIndex finds by name. A row too short for a column gives that column an empty
 * value instead of reading past the row's end.
 */
#include "ledger/table_view.h"

#include "base/trim.h"
#include "ledger/cell_text.h"
#include "ledger/posting.h"

namespace hf::ledger {

int storedIndex(std::span<const ColumnInfo> columns, std::string_view name) {
    for (size_t i = 0; i < columns.size(); ++i)
        if (name == columns[i].name) return static_cast<int>(i);
    return -1;
}

std::vector<const ColumnInfo*> shownColumns(const TableView& view) {
    std::vector<const ColumnInfo*> out;
    for (const char* name : view.shown)
        if (const auto* column = findColumn(view.columns, name)) out.push_back(column);
    return out;
}

std::vector<std::string> shownTitles(const TableView& view) {
    std::vector<std::string> out;
    for (const auto* column : shownColumns(view))
        out.emplace_back(view.use == CellUse::Grid ? column->gridHeading() : column->title);
    return out;
}

std::string shownCell(const TableView& view, const ColumnInfo& column, const std::vector<Value>& stored) {
    static const Value none;
    const int at = storedIndex(view.columns, column.name);
    // A column missing from the column table, or standing past the end of a short row, shows the
    // static empty value.
    const Value& value = at < 0 || static_cast<size_t>(at) >= stored.size() ? none : stored[static_cast<size_t>(at)];
    // A price shows the decimals its trade type keeps: four for a dividend's cash per share.
    const int type = storedIndex(view.columns, schema::trades::kType);
    // When the column table has no column with the trade type's name, or the row is too short to
    // hold it, prices keep three decimals.
    const int decimals = type >= 0 && static_cast<size_t>(type) < stored.size()
                             ? priceDecimals(std::string(trimBlanks(textOf(stored[static_cast<size_t>(type)]))))
                             : 3;
    const bool grid = view.use == CellUse::Grid;
    return cellText(grid ? column.shown : column.format, value, grid, decimals);
}

std::vector<std::string> shownCells(const TableView& view, const std::vector<Value>& stored) {
    std::vector<std::string> out;
    for (const auto* column : shownColumns(view)) out.push_back(shownCell(view, *column, stored));
    return out;
}

}  // namespace hf::ledger
