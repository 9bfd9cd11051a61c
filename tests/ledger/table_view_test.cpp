#include "ledger/table_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace hf::ledger {
namespace {

namespace t = schema::trades;

// The trade table's columns with a remark column inserted after the type, as a later layout
// would add one.
constexpr const char* kRemark = "jy_bz";
constexpr ColumnInfo kWithRemark[] = {
    t::kColumns[0],
    t::kColumns[1],
    {kRemark, ColumnKind::Text, 8, "备注", CellFormat::Trimmed, "附注", CellFormat::Trimmed},
    t::kColumns[2],
    t::kColumns[3],
    t::kColumns[4],
    t::kColumns[5],
    t::kColumns[6],
    t::kColumns[7],
    t::kColumns[8],
};
constexpr const char* kGridWithRemark[] = {t::kName, t::kType, kRemark, t::kDate, t::kQuantity, t::kTotal, t::kPrice};
constexpr const char* kExportWithRemark[] = {t::kDate,   t::kType,     kRemark,   t::kCode, t::kName,
                                             t::kMarket, t::kQuantity, t::kPrice, t::kFees, t::kTotal};

// A stored row of each layout: the remark between the type and the code.
std::vector<Value> storedRow(const std::string& type, double price, bool withRemark) {
    std::vector<Value> row = {
        std::string("20240105"), type, std::string("600000"), std::string("浦发"), 1000.0, price, 5.0,
        1000 * price - 5,        1.0};
    if (withRemark) row.insert(row.begin() + 2, Value(std::string(" 补记 ")));
    return row;
}

template <typename T>
std::vector<T> inserted(std::vector<T> list, size_t at, T item) {
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(at), std::move(item));
    return list;
}

// A column inserted in the column table and named by a grid and the export shows in both at
// the named place, with its own caption, title and format; every other cell stays what it was.
TEST(TableViews, AColumnInsertedInTheColumnTableMovesGridAndExportTogether) {
    const TableView grid{kWithRemark, kGridWithRemark, CellUse::Grid};
    const TableView exported{kWithRemark, kExportWithRemark, CellUse::Export};
    EXPECT_EQ(shownTitles(grid), inserted(shownTitles(views::kTradesGrid), 2, std::string("附注")));
    EXPECT_EQ(shownTitles(exported), inserted(shownTitles(views::kTradesExport), 2, std::string("备注")));
    const struct {
        const char* type;
        double price;
    } rows[] = {{"买入", 4.285}, {"卖出", 4.7}, {"现金分红", 0.2933}};
    for (const auto& r : rows) {
        SCOPED_TRACE(r.type);
        const auto before = storedRow(r.type, r.price, false);
        const auto after = storedRow(r.type, r.price, true);
        EXPECT_EQ(shownCells(grid, after), inserted(shownCells(views::kTradesGrid, before), 2, std::string("补记")));
        EXPECT_EQ(shownCells(exported, after),
                  inserted(shownCells(views::kTradesExport, before), 2, std::string("补记")));
    }
}

// The cells themselves, grid and export, against the values written out by hand: prices keep
// their three decimals and a dividend's cash per share four, an empty amount is blank in the grid
// and 0.00 in the export.
TEST(TableViews, CellsOfATradeInGridAndExport) {
    EXPECT_EQ(shownCells(views::kTradesGrid, storedRow("买入", 4.285, false)),
              (std::vector<std::string>{"浦发", "买入", "20240105", "1000", "4280", "4.285"}));
    EXPECT_EQ(
        shownCells(views::kTradesExport, storedRow("现金分红", 0.2933, false)),
        (std::vector<std::string>{"20240105", "现金分红", "600000", "浦发", "沪", "1000", "0.2933", "5.00", "288.30"}));
    std::vector<Value> empty(std::size(schema::history::kColumns));
    EXPECT_EQ(shownCells(views::kHistoryExport, empty), (std::vector<std::string>{"", "0.00", "0.00", "0.00"}));
}

}  // namespace
}  // namespace hf::ledger
