/*
 * Works out the commission, stamp duty and transfer fee of a trade, and loads and stores the
 * account's commission settings. computeFees applies the commission with its minimum, and for
 * stocks looks up the stamp-duty and transfer-fee rules in force on the trade date. All fee
 * amounts are integer fen, rounded half up. Settings are stored as text rows under two keys;
 * saveFeeSettings validates them with scaledValue, replaces each row and reloads through
 * loadFeeSettings, which keeps the default for any value that fails the same check.
 */
#include "ledger/fees.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "base/numbers.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"

namespace hf::ledger {
namespace {

// A rate that applies from a date (yyyymmdd) until the next rule of its list, to buys, sells
// or both. The lists are in date order; a date before the first rule takes the first rule.
struct DatedRate {
    // A yyyymmdd integer, so numeric order is date order.
    int from;
    // Parts per million of the amount: 1000 is 0.1 %.
    int ppm;
    bool buys;
    bool sells;
};

// Stamp duty: charged on both sides until 2008-09-18, on sells only since.
const std::vector<DatedRate> kStampDuty = {
    {20011116, 2000, true, true}, {20050124, 1000, true, true},  {20070530, 3000, true, true},
    {20080424, 1000, true, true}, {20080919, 1000, false, true}, {20230828, 500, false, true},
};
// Transfer fee, both sides, Shanghai and Shenzhen; Beijing charges none.
const std::vector<DatedRate> kTransferFee = {{0, 20, true, true}, {20220429, 10, true, true}};

// Takes the last rule whose start is on or before the date. Example: 20080501 in the stamp-duty
// list gets the 20080424 rule, 1000 ppm on both sides.
const DatedRate& ruleOn(const std::vector<DatedRate>& rules, int date) {
    const DatedRate* found = &rules.front();
    for (const auto& r : rules)
        if (r.from <= date) found = &r;
    return *found;
}

// amount (thousandths of a yuan) × ppm, in fen, rounded half up.
std::int64_t feeFen(std::int64_t amountMilli, int ppm) {
    const __int128 scaled = static_cast<__int128>(amountMilli) * ppm;
    // Thousandths of a yuan × ppm / 10^7 gives fen, and +5000000 rounds half up. Example: 10000
    // yuan is 10000000 × 250 = 2.5e9, which gives 250 fen.
    return static_cast<std::int64_t>((scaled + 5'000'000) / 10'000'000);
}

std::int64_t charge(const std::vector<DatedRate>& rules, Side side, std::int64_t amountMilli, int date) {
    const DatedRate& r = ruleOn(rules, date);
    const bool applies = side == Side::Buy ? r.buys : r.sells;
    return applies ? feeFen(amountMilli, r.ppm) : 0;
}

constexpr const char* kRateKey = "commission_rate";
constexpr const char* kMinimumKey = "commission_min";

// A decimal text with at most `decimals` decimals within [0, max], in units of 10^-decimals.
std::optional<std::int64_t> scaledValue(const std::string& text, int decimals, double max) {
    if (!isDecimal(text)) return std::nullopt;
    const double v = leadingNumber(text);
    if (!std::isfinite(v) || v < 0 || v > max) return std::nullopt;
    const double scaled = v * std::pow(10.0, decimals);
    const double whole = std::round(scaled);
    if (std::fabs(scaled - whole) > 1e-6) return std::nullopt;
    return static_cast<std::int64_t>(whole);
}

}  // namespace

FeeItems computeFees(const FeeSettings& s, const FeeSubject& subject, Side side, std::int64_t quantity,
                     std::int64_t priceMilli, int date) {
    const std::int64_t amountMilli = quantity * priceMilli;
    FeeItems f;
    // Example: 1000 shares at 12.34 is 12340000 thousandths, giving a commission of 309 fen, which
    // the 500 fen minimum raises to 500.
    f.commission = std::max(feeFen(amountMilli, s.commissionPpm), s.commissionMinFen);
    if (subject.kind != SecurityKind::Stock) return f;
    f.stampDuty = charge(kStampDuty, side, amountMilli, date);
    // An unknown market is not Beijing, so it pays the transfer fee.
    if (subject.market != Market::Beijing) f.transferFee = charge(kTransferFee, side, amountMilli, date);
    return f;
}

std::string fenText(std::int64_t fen) {
    char buf[40];
    // The sign is printed on its own, because -5 / 100 is 0 and would otherwise lose it: -5 gives
    // "-0.05".
    const std::int64_t a = fen < 0 ? -fen : fen;
    std::snprintf(buf, sizeof buf, "%s%lld.%02lld", fen < 0 ? "-" : "", static_cast<long long>(a / 100),
                  static_cast<long long>(a % 100));
    return buf;
}

std::string percentText(int ppm) {
    char buf[32];
    // Example: 250 gives "0.0250", which is trimmed to "0.025"; 30000 gives "3.0000", trimmed to
    // "3".
    std::snprintf(buf, sizeof buf, "%d.%04d", ppm / 10000, ppm % 10000);
    std::string s = buf;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

Result<FeeSettings> loadFeeSettings(LedgerDb& db) {
    FeeSettings s;
    auto rows = readSettings(db);
    if (!rows) return rows.error();
    // Unknown keys are ignored, a value that fails the check keeps the default, and a later row
    // for the same key replaces an earlier one.
    for (const auto& [rowid, key, value] : *rows) {
        if (key == kRateKey) {
            if (auto v = scaledValue(value, 4, 3)) s.commissionPpm = static_cast<int>(*v);
        } else if (key == kMinimumKey) {
            if (auto v = scaledValue(value, 2, 100)) s.commissionMinFen = *v;
        }
    }
    return s;
}

Result<FeeSettings> saveFeeSettings(LedgerDb& db, const std::optional<std::string>& ratePercent,
                                    const std::optional<std::string>& minimumYuan) {
    namespace t = schema::settings;
    std::optional<std::int64_t> rate;
    std::optional<std::int64_t> minimum;
    // Both values are checked before the transaction opens, so one bad value means nothing is
    // written.
    if (ratePercent) {
        rate = scaledValue(*ratePercent, 4, 3);
        if (!rate) return refusalError(Refusal::CommissionRateInvalid);
    }
    if (minimumYuan) {
        minimum = scaledValue(*minimumYuan, 2, 100);
        if (!minimum) return refusalError(Refusal::CommissionMinInvalid);
    }
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    auto store = [&](const char* key, const std::string& value) -> Status {
        // Deleting before inserting leaves one row per key.
        if (auto st = deleteRowsWhere(db, settingsTable(), t::kKey, std::string(key)); !st) return st;
        return insertRow(db, settingsTable(), {{t::kKey, std::string(key)}, {t::kValue, value}});
    };
    if (rate)
        if (auto st = store(kRateKey, percentText(static_cast<int>(*rate))); !st) return st.error();
    if (minimum)
        if (auto st = store(kMinimumKey, fenText(*minimum)); !st) return st.error();
    // Reloading inside the transaction returns the settings as they will be read back, with the
    // stored text normalized.
    auto loaded = loadFeeSettings(db);
    if (!loaded) return loaded.error();
    if (auto st = tx.commit(); !st) return st.error();
    return *loaded;
}

}  // namespace hf::ledger
