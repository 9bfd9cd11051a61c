#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/ledger_db.h"
#include "ledger/ledger_schema.h"

namespace hf::ledger {

// Where a table's values are shown: a screen's grid (captions and grid formats, an empty value
// blank) or the CSV export (titles and export formats, an empty number 0).
enum class CellUse { Grid, Export };

// The columns a grid or an export shows of one table, in the order shown. Each is found by its
// name in the table's column table, so a column inserted there shifts nothing, and a column
// named here shows in every place that uses the view.
struct TableView {
    std::span<const ColumnInfo> columns;  // the table's column table, in stored order
    std::span<const char* const> shown;   // names of the shown columns, in order
    CellUse use;
};

// The shown columns' entries in the column table; a name the table lacks is left out.
std::vector<const ColumnInfo*> shownColumns(const TableView& view);
// Their captions (grid) or titles (export).
std::vector<std::string> shownTitles(const TableView& view);
// The shown cells of one stored row, whose values stand in the column table's order. A trade's
// price keeps the decimals of its type (four for a dividend's cash per share).
std::vector<std::string> shownCells(const TableView& view, const std::vector<Value>& stored);
// One shown cell of a stored row.
std::string shownCell(const TableView& view, const ColumnInfo& column, const std::vector<Value>& stored);
// Where a column stands in the column table; -1 when it has none of that name.
int storedIndex(std::span<const ColumnInfo> columns, std::string_view name);

// The grids of the screens and the tables of the CSV export.
namespace views {
inline constexpr TableView kTradesGrid{schema::trades::kColumns, schema::trades::kGridColumns, CellUse::Grid};
inline constexpr TableView kCashGrid{schema::movements::kColumns, schema::movements::kGridColumns, CellUse::Grid};
inline constexpr TableView kHoldingsGrid{schema::holdings::kColumns, schema::holdings::kGridColumns, CellUse::Grid};
inline constexpr TableView kTradesExport{schema::trades::kColumns, schema::trades::kExportColumns, CellUse::Export};
inline constexpr TableView kCashExport{schema::movements::kColumns, schema::movements::kExportColumns, CellUse::Export};
inline constexpr TableView kHoldingsExport{schema::holdings::kColumns, schema::holdings::kExportColumns,
                                           CellUse::Export};
inline constexpr TableView kHistoryExport{schema::history::kColumns, schema::history::kExportColumns, CellUse::Export};
}  // namespace views

// The columns of each screen's grid, in the grid's order: the view's shown stored columns, then
// the columns a screen derives from the whole row. A grid column is named by these, never by a
// bare position; the checks below keep each enumeration in step with its view.
enum class TradesGridColumn { Name, Type, Date, Quantity, Total, Price };
enum class CashGridColumn { Date, Amount, Type };
enum class HoldingsGridColumn {
    Code,
    Name,
    Shares,
    CostPrice,
    Invested,
    Close,
    MarketValue,
    StopLoss,
    ProfitRate,
    WarningPrice,
    ZeroCostShares,
    Floating,  // derived: market value − invested
    Realized,  // derived: the stock's realized profit
};

template <typename Column>
constexpr int gridIndex(Column c) {
    return static_cast<int>(c);
}

namespace detail {
// Whether the enumerator stands where the view shows the column of that name.
template <typename Column>
constexpr bool shownAt(const TableView& view, Column c, std::string_view name) {
    return static_cast<size_t>(gridIndex(c)) < view.shown.size() &&
           view.shown[static_cast<size_t>(gridIndex(c))] == name;
}
}  // namespace detail

static_assert(detail::shownAt(views::kTradesGrid, TradesGridColumn::Name, schema::trades::kName) &&
              detail::shownAt(views::kTradesGrid, TradesGridColumn::Type, schema::trades::kType) &&
              detail::shownAt(views::kTradesGrid, TradesGridColumn::Date, schema::trades::kDate) &&
              detail::shownAt(views::kTradesGrid, TradesGridColumn::Quantity, schema::trades::kQuantity) &&
              detail::shownAt(views::kTradesGrid, TradesGridColumn::Total, schema::trades::kTotal) &&
              detail::shownAt(views::kTradesGrid, TradesGridColumn::Price, schema::trades::kPrice) &&
              views::kTradesGrid.shown.size() == 6);
static_assert(detail::shownAt(views::kCashGrid, CashGridColumn::Date, schema::movements::kDate) &&
              detail::shownAt(views::kCashGrid, CashGridColumn::Amount, schema::movements::kAmount) &&
              detail::shownAt(views::kCashGrid, CashGridColumn::Type, schema::movements::kType) &&
              views::kCashGrid.shown.size() == 3);
static_assert(detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::Code, schema::holdings::kCode) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::Name, schema::holdings::kName) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::Shares, schema::holdings::kShares) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::CostPrice, schema::holdings::kCostPrice) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::Invested, schema::holdings::kInvested) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::Close, schema::holdings::kClose) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::MarketValue, schema::holdings::kMarketValue) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::StopLoss, schema::holdings::kStopLoss) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::ProfitRate, schema::holdings::kProfitRate) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::WarningPrice,
                              schema::holdings::kWarningPrice) &&
              detail::shownAt(views::kHoldingsGrid, HoldingsGridColumn::ZeroCostShares,
                              schema::holdings::kZeroCostShares) &&
              gridIndex(HoldingsGridColumn::Floating) == static_cast<int>(views::kHoldingsGrid.shown.size()));

}  // namespace hf::ledger
