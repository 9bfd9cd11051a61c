#include "ledger/posting.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>

#include "base/numbers.h"
#include "ledger/ledger_schema.h"

namespace hf::ledger {
namespace {

namespace h = schema::holdings;
namespace a = schema::account;
namespace t = schema::trades;
namespace d = schema::details;

// Inserts a row with every number 0 and every text empty except the given columns.
Result<std::int64_t> insertRow(LedgerDb& db, const char* table, const std::map<std::string, Value>& values) {
    const TableInfo* info = findTable(table);
    std::string sql = std::string("INSERT INTO ") + table + " (";
    std::string marks;
    std::vector<Value> params;
    for (size_t i = 0; i < info->columns.size(); ++i) {
        const auto& c = info->columns[i];
        sql += (i ? ", " : "") + std::string(c.name);
        marks += (i ? ", ?" : "?") + std::to_string(i + 1);
        const auto it = values.find(c.name);
        if (it != values.end())
            params.push_back(it->second);
        else if (c.kind == ColumnKind::Text)
            params.emplace_back(std::string());
        else
            params.emplace_back(0.0);
    }
    if (auto st = db.execute(sql + ") VALUES (" + marks + ")", params); !st) return st.error();
    const std::int64_t id = db.lastInsertRowid();
    if (auto st = db.afterWrite(); !st) return st.error();
    return id;
}

}  // namespace

double fixed2(double v) { return leadingNumber(FormatFixed(v)); }

double roundedTo(double v, int decimals) {
    const double scale = std::pow(10.0, decimals);
    return std::round(v * scale) / scale;
}

int priceDecimals(const std::string& tradeType) { return tradeType == schema::tradeType::kDividend ? 4 : 3; }

std::string priceText(double v, int maxDecimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", maxDecimals, roundedTo(v, maxDecimals));
    std::string text = buf;
    const auto point = text.find('.');
    while (point != std::string::npos && text.size() > point + 3 && text.back() == '0') text.pop_back();
    if (text == "-0.00") return "0.00";
    return text;
}

std::string trimmedText(const std::string& s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(' ') - first + 1);
}

bool isDecimal(const std::string& text) { return isNumber(text) && text.find_first_of("eE") == std::string::npos; }

bool isCalendarDate(const std::string& text) {
    if (text.size() != 8) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    const int n = std::stoi(text);
    const std::chrono::year_month_day ymd{std::chrono::year{n / 10000},
                                          std::chrono::month{static_cast<unsigned>(n / 100 % 100)},
                                          std::chrono::day{static_cast<unsigned>(n % 100)}};
    return ymd.ok() && n / 10000 >= 1900;
}

std::optional<Refusal> entryDateRefusal(const std::string& date, const std::string& today) {
    if (!isCalendarDate(date)) return Refusal::BadDate;
    if (date > today) return Refusal::FutureDate;
    return std::nullopt;
}

Result<std::optional<HoldingRow>> findHolding(LedgerDb& db, const std::string& code6, MarketChoice market,
                                              double minShares) {
    auto rows = db.query(std::string("SELECT rowid, ") + h::kShares + ", " + h::kInvested + ", " + h::kCostPrice +
                             ", " + h::kName + " FROM " + h::kTable + " WHERE " + h::kCode + " = ?1 AND " + h::kMarket +
                             " = ?2 AND " + h::kShares + " >= ?3 ORDER BY rowid LIMIT 1",
                         {code6, storedMarketNumber(market), minShares});
    if (!rows) return rows.error();
    if (rows->empty()) return std::optional<HoldingRow>{};
    const auto& r = rows->front();
    return std::optional<HoldingRow>(
        HoldingRow{r.rowid, numberOf(r.values[0]), numberOf(r.values[1]), numberOf(r.values[2]), textOf(r.values[3])});
}

Result<std::optional<AccountRow>> findAccount(LedgerDb& db) {
    if (!db.hasTable(a::kTable)) return std::optional<AccountRow>{};
    auto rows =
        db.query(std::string("SELECT rowid, ") + a::kBalance + " FROM " + a::kTable + " ORDER BY rowid LIMIT 1", {});
    if (!rows) return rows.error();
    if (rows->empty()) return std::optional<AccountRow>{};
    return std::optional<AccountRow>(AccountRow{rows->front().rowid, numberOf(rows->front().values[0])});
}

Status updateHolding(LedgerDb& db, std::int64_t rowid, double shares, double invested) {
    const double cost = shares > 0 ? fixed2(invested / shares) : 0.0;
    if (auto st = db.execute(std::string("UPDATE ") + h::kTable + " SET " + h::kShares + " = ?1, " + h::kInvested +
                                 " = ?2, " + h::kCostPrice + " = ?3 WHERE rowid = ?4",
                             {shares, fixed2(invested), cost, static_cast<double>(rowid)});
        !st)
        return st;
    return db.afterWrite();
}

Status addHolding(LedgerDb& db, const StockRef& stock, double shares, double invested, const std::string& date,
                  double stopLoss) {
    auto id = insertRow(db, h::kTable,
                        {{h::kCode, stock.code6},
                         {h::kName, stock.name4},
                         {h::kShares, shares},
                         {h::kInvested, fixed2(invested)},
                         {h::kDate, date},
                         {h::kStopLoss, roundedTo(stopLoss, 3)},
                         {h::kCostPrice, shares > 0 ? fixed2(invested / shares) : 0.0},
                         {h::kMarket, storedMarketNumber(stock.market)}});
    if (!id) return id.error();
    return success();
}

Status setBalance(LedgerDb& db, const std::optional<AccountRow>& account, double balance,
                  const std::optional<std::string>& date) {
    if (!account) {
        std::map<std::string, Value> values{{a::kBalance, fixed2(balance)}};
        if (date) values[a::kDate] = *date;
        auto id = insertRow(db, a::kTable, values);
        return id ? success() : Status(id.error());
    }
    std::string sql = std::string("UPDATE ") + a::kTable + " SET " + a::kBalance + " = ?1";
    std::vector<Value> params{fixed2(balance)};
    if (date) {
        sql += std::string(", ") + a::kDate + " = ?2";
        params.emplace_back(*date);
    }
    sql += " WHERE rowid = ?" + std::to_string(params.size() + 1);
    params.emplace_back(static_cast<double>(account->rowid));
    if (auto st = db.execute(sql, params); !st) return st;
    return db.afterWrite();
}

Result<std::int64_t> writeTrade(LedgerDb& db, const TradeRow& row, const Effect& e) {
    auto id = insertRow(db, t::kTable,
                        {{t::kDate, row.date},
                         {t::kType, row.type},
                         {t::kCode, row.stock.code6},
                         {t::kName, row.stock.name4},
                         {t::kQuantity, fixed2(row.quantity)},
                         {t::kPrice, roundedTo(row.price, priceDecimals(row.type))},
                         {t::kFees, fixed2(row.fees)},
                         {t::kTotal, fixed2(row.total)},
                         {t::kMarket, storedMarketNumber(row.stock.market)}});
    if (!id) return id;
    auto detail = insertRow(db, d::kTable,
                            {{d::kTradeId, static_cast<double>(*id)},
                             {d::kSharesDelta, e.sharesDelta},
                             {d::kInvestedDelta, fixed2(e.investedDelta)},
                             {d::kCashDelta, fixed2(e.cashDelta)},
                             {d::kRealized, fixed2(e.realized)},
                             {d::kPer10, e.per10},
                             {d::kReverses, static_cast<double>(e.reverses)}});
    if (!detail) return detail.error();
    return id;
}

Result<std::int64_t> tradeNumber(LedgerDb& db, std::int64_t rowid) {
    auto rows = db.query(std::string("SELECT 0, COUNT(*) FROM ") + t::kTable + " WHERE rowid <= ?1",
                         {static_cast<double>(rowid)});
    if (!rows) return rows.error();
    return static_cast<std::int64_t>(numberOf(rows->front().values[0]));
}

}  // namespace hf::ledger
