#pragma once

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
Outcome<double> deposit(LedgerDb& db, const CashRequest& request);
Outcome<double> withdraw(LedgerDb& db, const CashRequest& request);

}  // namespace hf::ledger
