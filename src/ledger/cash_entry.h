#pragma once

#include <cstdint>
#include <string>

#include "ledger/ledger_db.h"
#include "ledger/refusal.h"

namespace hf::ledger {

// A deposit or withdrawal as typed: the date (yyyymmdd) and the amount in yuan.
struct CashRequest {
    std::string date;
    std::string amount;
};

// Each stores the movement and the new balance in one transaction and gives the new balance.
// Amounts are numbers above 0 with at most two decimals; the balance stays within 10^12.
// A movement dated before stored entries is filed among them in date order (ledger/refile.h).
Result<double> deposit(LedgerDb& db, const CashRequest& request);
Result<double> withdraw(LedgerDb& db, const CashRequest& request);

// Posts a checked movement on the current balance inside the caller's transaction: the row in
// zjglb and the new balance; a withdrawal beyond the balance is refused.
struct MovementPosted {
    std::int64_t rowid = 0;
    double balance = 0;
};
Result<MovementPosted> applyMovement(LedgerDb& db, const std::string& date, bool isDeposit, double amount);

}  // namespace hf::ledger
