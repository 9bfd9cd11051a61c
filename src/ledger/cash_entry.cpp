/*
 * Validates typed deposits and withdrawals and stores each one in a single ledger transaction.
 * saveMovement checks the date against today and then the amount. If entries dated later already
 * exist, it refiles the movement among them. Otherwise it posts on the current balance through
 * applyMovement. applyMovement is also public for callers that manage their own transaction.
 */
#include "ledger/cash_entry.h"

#include <cmath>

#include "base/numbers.h"
#include "base/trim.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refile.h"

namespace hf::ledger {
namespace {

// Upper bound for both a single amount and the balance after a movement.
constexpr double kBalanceLimit = 1e12;

// The checks run in order: decimal syntax, then finite and at most the limit, then above zero,
// then at most two decimals. For "12.345", a*100 leaves 0.5 after rounding and is refused for
// decimals. "0" passes the first two checks and is refused as invalid.
Result<double> checkedAmount(const std::string& text) {
    const std::string t = std::string(trimBlanks(text));
    if (!isDecimal(t)) return refusalError(Refusal::AmountInvalid);
    const double a = leadingNumber(t);
    if (!std::isfinite(a) || a > kBalanceLimit) return refusalError(Refusal::AmountOutOfRange);
    if (!(a > 0)) return refusalError(Refusal::AmountInvalid);
    // The 1e-6 tolerance lets binary rounding through; for "12.34", a*100 is only near 1234.
    // fixed2 then yields the stored value.
    if (std::fabs(a * 100 - std::round(a * 100)) > 1e-6) return refusalError(Refusal::AmountDecimals);
    return fixed2(a);
}

Result<double> saveMovement(LedgerDb& db, const CashRequest& r, bool isDeposit) {
    const std::string date = std::string(trimBlanks(r.date));
    // The date is checked before the amount, so a bad date is reported even when the amount is
    // also bad.
    if (const auto refused = entryDateRefusal(date, TodayText())) return refusalError(*refused);
    auto amount = checkedAmount(r.amount);
    if (!amount) return amount;
    // Nothing is committed on the early returns below; only a successful path reaches the commit.
    Transaction tx(db);
    if (!tx.status()) return tx.status().error();
    auto later = hasEntriesAfter(db, date);
    if (!later) return later.error();
    double balance = 0;
    // A movement dated before existing entries goes through refileWith, which also reports the
    // resulting balance.
    if (*later) {
        LedgerEntry entry;
        entry.kind = isDeposit ? LedgerEntry::Kind::Deposit : LedgerEntry::Kind::Withdrawal;
        entry.date = date;
        entry.amount = *amount;
        auto refiled = refileWith(db, entry);
        if (!refiled) return refiled.error();
        balance = refiled->balance;
    } else {
        auto posted = applyMovement(db, date, isDeposit, *amount);
        if (!posted) return posted.error();
        balance = posted->balance;
    }
    if (auto st = tx.commit(); !st) return st.error();
    return balance;
}

}  // namespace

// Works on the caller's open transaction. With no account row, the starting balance is 0, so any
// withdrawal is refused. For example, withdrawing 30 from 100 stores 70. A deposit that would lift
// the balance above 10^12 is refused before any row is written.
Result<MovementPosted> applyMovement(LedgerDb& db, const std::string& date, bool isDeposit, double amount) {
    auto account = findAccount(db);
    if (!account) return account.error();
    const double before = *account ? (*account)->balance : 0.0;
    if (!isDeposit && before < amount) return refusalError(Refusal::WithdrawTooMuch);
    const double after = fixed2(isDeposit ? before + amount : before - amount);
    if (after > kBalanceLimit) return refusalError(Refusal::AmountOutOfRange);
    namespace m = schema::movements;
    auto rowid = addRow(db, movementsTable(),
                        {{m::kDate, date},
                         {m::kType, std::string(isDeposit ? "存" : "取")},
                         {m::kAmount, amount},
                         {m::kBalance, after}});
    if (!rowid) return rowid.error();
    if (auto st = setBalance(db, *account, after, date); !st) return st.error();
    return MovementPosted{*rowid, after};
}

Result<double> deposit(LedgerDb& db, const CashRequest& request) { return saveMovement(db, request, true); }
Result<double> withdraw(LedgerDb& db, const CashRequest& request) { return saveMovement(db, request, false); }

}  // namespace hf::ledger
