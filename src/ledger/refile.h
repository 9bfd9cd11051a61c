#pragma once

// Filing an entry dated before entries already stored. Rows are kept in date order: the whole
// ledger (every trade row and cash movement, with the new entry among them) is taken out and
// posted again in date order by the same steps as a new entry, so every later figure — cash,
// holdings, invested amounts, realized profit, dividends — is what it would have been had
// the entries been typed in date order. If any entry can no longer be posted at its date
// (cash or shares would fall below zero, a dividend on shares not yet held), nothing changes
// and the refusal names that date.

#include <cstdint>
#include <string>

#include "ledger/ledger_db.h"
#include "ledger/posting.h"
#include "ledger/refusal.h"

namespace hf::ledger {

// One entry to post: a cash movement or a trade row as stored.
struct LedgerEntry {
    enum class Kind { Deposit, Trade, Withdrawal };
    Kind kind = Kind::Trade;
    std::string date;
    double amount = 0;          // a movement's amount
    Trade row;                  // a trade row: its type, stock, quantity, price, fees, total
    double per10 = 0;           // a corporate action's figure per 10 shares
    std::int64_t reverses = 0;  // a reversal: the rowid of the trade it reverses
};

// Whether a trade row or a cash movement is dated after `date` (so an entry of that date
// must be filed among them rather than after them).
Result<bool> hasEntriesAfter(LedgerDb& db, const std::string& date);

struct Refiled {
    std::int64_t rowid = 0;  // the added entry's rowid in its table
    Trade row;               // the added trade row as posted
    Effect effect;           // what the added trade did
    double balance = 0;      // the cash balance after every entry
};

// Posts the whole ledger again in date order with `added` among the entries of its date
// (after those already stored). Within a date, deposits come first, then trade rows in stored
// order, then withdrawals. Runs inside the caller's transaction; a refusal leaves the caller
// to roll back.
Result<Refiled> refileWith(LedgerDb& db, const LedgerEntry& added);

}  // namespace hf::ledger
