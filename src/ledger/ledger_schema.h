#pragma once

// Every table and column name of the ledger database, declared once, and for each table one
// column table in stored order: name, SQL type, Chinese titles and how a value reads. The
// five tables of the ledger file keep their stored names exactly; the tables this system adds
// (settings, trade details) are documented in docs/ledger-tables.md. A misspelt name here
// cannot compile.

namespace hf::ledger {

enum class ColumnKind { Text, Number, Byte, Integer };

// How a stored value reads as text. In a grid an empty value reads as nothing; in the CSV
// export a number format reads it as 0.
enum class CellFormat {
    AsStored,  // numbers in their shortest decimal form
    Trimmed,   // text without surrounding blanks
    Amount,    // two decimals
    Price,     // at least two decimals, at most three
    Percent,   // a fraction as a percentage with two decimals and %
    Whole,     // whole shares, no decimals
    Market,    // 沪 or 深
};

struct ColumnInfo {
    const char* name;
    ColumnKind kind;
    int width;                                 // characters of a text column, 0 for numbers
    const char* title = nullptr;               // its title in the CSV export; nothing: not exported
    CellFormat format = CellFormat::AsStored;  // its text in the CSV export
    const char* heading = nullptr;             // its caption in a screen's grid; nothing: the title
    CellFormat shown = CellFormat::AsStored;   // its text in a screen's grid
    // The grid's caption of the column.
    constexpr const char* gridHeading() const { return heading ? heading : title; }
};

}  // namespace hf::ledger

namespace hf::ledger::schema {

// The layout the program writes; kept in the database as PRAGMA user_version and reached by
// the ordered migrations of ledger_db.cpp.
inline constexpr int kVersion = 2;
// PRAGMA application_id of a ledger made by this system ("HFJY").
inline constexpr int kApplicationId = 0x48464A59;

namespace holdings {
inline constexpr const char* kTable = "gpclb";
inline constexpr const char* kCode = "gp_bh";
inline constexpr const char* kName = "gp_mc";
inline constexpr const char* kShares = "gp_zmsl";
inline constexpr const char* kCostPrice = "gp_pjjg";
inline constexpr const char* kInvested = "gp_cbze";
inline constexpr const char* kClose = "gp_cpj";
inline constexpr const char* kMarketValue = "gp_sjj";
inline constexpr const char* kStopLoss = "gp_jxjg";
inline constexpr const char* kProfitRate = "gp_hljg";
inline constexpr const char* kWarningPrice = "gp_gjj";
inline constexpr const char* kZeroCostShares = "gp_lcbs";
inline constexpr const char* kCostShares = "gp_cbps";
inline constexpr const char* kDate = "gp_date";
inline constexpr const char* kMarket = "gp_sqh";

inline constexpr ColumnInfo kColumns[] = {
    {kCode, ColumnKind::Text, 6, "股票代码", CellFormat::Trimmed, "股票编号"},
    {kName, ColumnKind::Text, 4, "股票名称", CellFormat::Trimmed},
    {kShares, ColumnKind::Number, 0, "在手数量", CellFormat::AsStored, nullptr, CellFormat::Whole},
    {kCostPrice, ColumnKind::Number, 0, "成本价", CellFormat::Amount, nullptr, CellFormat::Amount},
    {kInvested, ColumnKind::Number, 0, "投资金额", CellFormat::Amount, nullptr, CellFormat::Amount},
    {kClose, ColumnKind::Number, 0, "收盘价", CellFormat::Amount, nullptr, CellFormat::Price},
    {kMarketValue, ColumnKind::Number, 0, "市值", CellFormat::Amount, nullptr, CellFormat::Amount},
    {kStopLoss, ColumnKind::Number, 0, "止损价", CellFormat::Price, "止损价位", CellFormat::Price},
    {kProfitRate, ColumnKind::Number, 0, "获利率", CellFormat::Percent, nullptr, CellFormat::Percent},
    {kWarningPrice, ColumnKind::Number, 0, "预警价位", CellFormat::AsStored, nullptr, CellFormat::Price},
    {kZeroCostShares, ColumnKind::Number, 0, "零成本股数", CellFormat::AsStored, nullptr, CellFormat::Whole},
    {kCostShares, ColumnKind::Number, 0},
    {kDate, ColumnKind::Text, 8},
    {kMarket, ColumnKind::Byte, 0, "市场", CellFormat::Market},
};
// The stored columns the analysis screen's grid shows and the CSV export writes, in order.
inline constexpr const char* kGridColumns[] = {kCode,       kName,         kShares,        kCostPrice,
                                               kInvested,   kClose,        kMarketValue,   kStopLoss,
                                               kProfitRate, kWarningPrice, kZeroCostShares};
inline constexpr const char* kExportColumns[] = {kCode,      kName,       kMarket,       kShares,
                                                 kCostPrice, kInvested,   kClose,        kMarketValue,
                                                 kStopLoss,  kProfitRate, kWarningPrice, kZeroCostShares};
}  // namespace holdings

namespace trades {
inline constexpr const char* kTable = "jygpb";
inline constexpr const char* kDate = "jy_date";
inline constexpr const char* kType = "jy_type";
inline constexpr const char* kCode = "gp_nom";
inline constexpr const char* kName = "gp_name";
inline constexpr const char* kQuantity = "jy_sl";
inline constexpr const char* kPrice = "jy_dj";
inline constexpr const char* kFees = "jy_fy";
inline constexpr const char* kTotal = "jy_ze";
inline constexpr const char* kMarket = "jy_sq";

inline constexpr ColumnInfo kColumns[] = {
    {kDate, ColumnKind::Text, 8, "交易日期", CellFormat::AsStored},
    {kType, ColumnKind::Text, 4, "交易类型", CellFormat::AsStored},
    {kCode, ColumnKind::Text, 6, "股票代码", CellFormat::Trimmed},
    {kName, ColumnKind::Text, 4, "股票名称", CellFormat::Trimmed},
    {kQuantity, ColumnKind::Number, 0, "交易数量", CellFormat::AsStored, "交易数量/股"},
    // A dividend's cash per share keeps four decimals in the export (priceDecimals).
    {kPrice, ColumnKind::Number, 0, "交易单价", CellFormat::Price},
    {kFees, ColumnKind::Number, 0, "交易费用", CellFormat::Amount},
    {kTotal, ColumnKind::Number, 0, "交易金额", CellFormat::Amount, "金额"},
    {kMarket, ColumnKind::Byte, 0, "市场", CellFormat::Market},
};
// The stored columns the trade screen's grid shows and the CSV export writes, in order (the
// export adds the row number before them and the realized profit after them).
inline constexpr const char* kGridColumns[] = {kName, kType, kDate, kQuantity, kTotal, kPrice};
inline constexpr const char* kExportColumns[] = {kDate, kType, kCode, kName, kMarket, kQuantity, kPrice, kFees, kTotal};
}  // namespace trades

namespace account {
inline constexpr const char* kTable = "jyzjb";
inline constexpr const char* kBalance = "jy_ye";
inline constexpr const char* kDate = "jy_date";

inline constexpr ColumnInfo kColumns[] = {{kBalance, ColumnKind::Number, 0}, {kDate, ColumnKind::Text, 8}};
}  // namespace account

namespace movements {
inline constexpr const char* kTable = "zjglb";
inline constexpr const char* kDate = "zj_date";
inline constexpr const char* kType = "zj_type";
inline constexpr const char* kAmount = "zj_je";
inline constexpr const char* kBalance = "zj_ye";

inline constexpr ColumnInfo kColumns[] = {
    {kDate, ColumnKind::Text, 8, "存取日期", CellFormat::AsStored},
    {kType, ColumnKind::Text, 1, "存取类型", CellFormat::AsStored},
    {kAmount, ColumnKind::Number, 0, "金额", CellFormat::Amount},
    {kBalance, ColumnKind::Number, 0, "余额", CellFormat::Amount},
};
// The stored columns the cash screen's grid shows and the CSV export writes, in order.
inline constexpr const char* kGridColumns[] = {kDate, kAmount, kType};
inline constexpr const char* kExportColumns[] = {kDate, kType, kAmount, kBalance};
}  // namespace movements

namespace history {
inline constexpr const char* kTable = "hfzjfx";
inline constexpr const char* kDate = "zjdate";
inline constexpr const char* kStockValue = "gpj";
inline constexpr const char* kTotal = "zzj";
inline constexpr const char* kCash = "zj";

inline constexpr ColumnInfo kColumns[] = {
    {kDate, ColumnKind::Text, 8, "日期", CellFormat::AsStored},
    {kStockValue, ColumnKind::Number, 0, "股票市值", CellFormat::Amount},
    {kTotal, ColumnKind::Number, 0, "总资金", CellFormat::Amount},
    {kCash, ColumnKind::Number, 0, "账户现金", CellFormat::Amount},
};
// The stored columns the CSV export writes, in order.
inline constexpr const char* kExportColumns[] = {kDate, kStockValue, kTotal, kCash};
}  // namespace history

// Settings of the account, one row per setting (since version 2).
namespace settings {
inline constexpr const char* kTable = "hfjysz";
inline constexpr const char* kKey = "sz_mc";
inline constexpr const char* kValue = "sz_z";

inline constexpr ColumnInfo kColumns[] = {{kKey, ColumnKind::Text, 32}, {kValue, ColumnKind::Text, 32}};
}  // namespace settings

// What each trade row did to the holding, the cash and the realized profit (since version 2).
// One row per trade row posted by this system, found by the trade's rowid.
namespace details {
inline constexpr const char* kTable = "hfjymx";
inline constexpr const char* kTradeId = "jy_id";
inline constexpr const char* kSharesDelta = "mx_sl";
inline constexpr const char* kInvestedDelta = "mx_cb";
inline constexpr const char* kCashDelta = "mx_xj";
inline constexpr const char* kRealized = "mx_yk";
inline constexpr const char* kPer10 = "mx_bl";
inline constexpr const char* kReverses = "mx_cz";

inline constexpr ColumnInfo kColumns[] = {
    {kTradeId, ColumnKind::Integer, 0},
    {kSharesDelta, ColumnKind::Number, 0},
    {kInvestedDelta, ColumnKind::Number, 0},
    {kCashDelta, ColumnKind::Number, 0},
    {kRealized, ColumnKind::Number, 0, "已实现盈亏", CellFormat::Amount},
    {kPer10, ColumnKind::Number, 0},
    {kReverses, ColumnKind::Integer, 0},
};
}  // namespace details

// The title of the export's first column of trades: the row's 1-based position.
inline constexpr const char* kRowNumberTitle = "序号";

// The type texts of the trade rows.
namespace tradeType {
inline constexpr const char* kBuy = "买入";
inline constexpr const char* kSell = "卖出";
inline constexpr const char* kBonus = "送转";
inline constexpr const char* kDividend = "现金分红";
inline constexpr const char* kRights = "配股";
inline constexpr const char* kReversal = "冲正";
}  // namespace tradeType

}  // namespace hf::ledger::schema
