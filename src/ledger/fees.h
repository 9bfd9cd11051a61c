#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "ledger/ledger_db.h"
#include "ledger/market_choice.h"
#include "ledger/refusal.h"
#include "ledger/security_kind.h"

namespace hf::ledger {

// The account's commission: a rate in parts per million of the trade amount (250 = 0.025 %)
// and a minimum per trade in fen. Stamp duty and transfer fee follow the dated rules of the
// market and are not settings.
struct FeeSettings {
    int commissionPpm = 250;
    std::int64_t commissionMinFen = 500;
    bool operator==(const FeeSettings&) const = default;
};

enum class Side { Buy, Sell };

// The fee items of one trade, each rounded half up to the fen.
struct FeeItems {
    std::int64_t commission = 0;
    std::int64_t stampDuty = 0;
    std::int64_t transferFee = 0;
    std::int64_t total() const { return commission + stampDuty + transferFee; }
};

// What is traded: the kind of security and its market (nothing when it cannot be told).
struct FeeSubject {
    FeeSubject(SecurityKind k, MarketChoice m = std::nullopt)
        : kind(k), market(m) {}  // NOLINT: a kind alone is a subject
    SecurityKind kind;
    MarketChoice market;
};

// The items charged on a trade of `quantity` shares at `priceMilli` thousandths of a yuan on
// the yyyymmdd `date`, by the rules in force on that date: Shanghai and Shenzhen stocks pay all
// three, Beijing stocks the commission and stamp duty (no transfer fee), funds and bonds the
// commission only.
FeeItems computeFees(const FeeSettings& settings, const FeeSubject& subject, Side side, std::int64_t quantity,
                     std::int64_t priceMilli, int date);

// A fen amount as two-decimal yuan text: 3265 gives "32.65".
std::string fenText(std::int64_t fen);
// A rate in parts per million as percent text without trailing zeros: 250 gives "0.025".
std::string percentText(int ppm);

// The account's settings; defaults where none are stored (or the table is not there yet).
Result<FeeSettings> loadFeeSettings(LedgerDb& db);

// Stores the given settings (each optional) in one transaction after checking them: the
// rate a percentage from 0 to 3 with at most four decimals, the minimum 0 to 100 yuan with
// at most two decimals.
Result<FeeSettings> saveFeeSettings(LedgerDb& db, const std::optional<std::string>& ratePercent,
                                    const std::optional<std::string>& minimumYuan);

}  // namespace hf::ledger
