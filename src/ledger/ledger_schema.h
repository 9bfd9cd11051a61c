#pragma once

// Every table and column name of the ledger database, declared once. The five tables of the
// ledger file keep their stored names exactly; the tables this system adds (settings, trade
// details) are documented in docs/ledger-tables.md. A misspelt name here cannot compile.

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
}  // namespace trades

namespace account {
inline constexpr const char* kTable = "jyzjb";
inline constexpr const char* kBalance = "jy_ye";
inline constexpr const char* kDate = "jy_date";
}  // namespace account

namespace movements {
inline constexpr const char* kTable = "zjglb";
inline constexpr const char* kDate = "zj_date";
inline constexpr const char* kType = "zj_type";
inline constexpr const char* kAmount = "zj_je";
inline constexpr const char* kBalance = "zj_ye";
}  // namespace movements

namespace history {
inline constexpr const char* kTable = "hfzjfx";
inline constexpr const char* kDate = "zjdate";
inline constexpr const char* kStockValue = "gpj";
inline constexpr const char* kTotal = "zzj";
inline constexpr const char* kCash = "zj";
}  // namespace history

// Settings of the account, one row per setting (since version 2).
namespace settings {
inline constexpr const char* kTable = "hfjysz";
inline constexpr const char* kKey = "sz_mc";
inline constexpr const char* kValue = "sz_z";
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
}  // namespace details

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
