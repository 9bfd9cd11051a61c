#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace hf::ledger {

// Why a ledger use case refused to store anything. Each has one Chinese message and a title,
// the same on the screens (in a message box) and on the command line (on standard error).
enum class Refusal {
    BadDate,
    CodeMissing,
    CodeNotWhole,
    CodeNotFound,
    CodeInBothMarkets,
    MarketMismatch,
    QuantityNotNumber,
    PriceNotNumber,
    FeesNotNumber,
    QuantityNotWhole,
    QuantityNotPositive,
    BuyNotWholeLot,
    SellOddLot,
    PriceNotPositive,
    PriceDecimals,
    FeesInvalid,
    AmountOutOfRange,
    NoCashAccount,
    NotEnoughCash,
    RightsNotEnoughCash,
    NotEnoughShares,
    NotHeld,
    RatioInvalid,
    NoSharesFromRatio,
    AmountInvalid,
    AmountDecimals,
    WithdrawTooMuch,
    TradeNotFound,
    AlreadyReversed,
    ReversalOfReversal,
    ReverseNotEnoughShares,
    ReverseNotEnoughCash,
    CommissionRateInvalid,
    CommissionMinInvalid,
    StopLossNotNumber,
    FutureDate,
    CannotRefile,
    RefileFails,
    BeijingBuyBelowLot,
    BeijingSellOddLot,
    // The ledger file itself refused or failed: told as a failure of the database (nothing
    // stored), not as a rule the entry broke.
    DbAccessFormat,
    DbNotOurs,
    DbUnreadable,
    LedgerInUse,
    DbInterruptedWrite,
    DbFolderUnreachable,
    DbIsFolder,
    DbCannotCreate,
    DbCannotOpen,
    DbStatementFailed,
    BackupCannotCreate,
    BackupFailed,
    DbTablesUnreadable,
    DbOtherSqlite,
    LedgerDamaged,
    DbNewerVersion,
    DbCannotCreateTables,
    DbReadOnly,
    DbTransactionOpen,
    DbNoTransaction,
    DbCommitAndRollbackFailed,
};

struct RefusalText {
    Refusal refusal;
    const char* message;
    const char* title;
};

// Every refusal with its message and title, in the order of the enumeration.
const std::vector<RefusalText>& refusalTable();
std::string refusalMessage(Refusal r);
// The message with its placeholders %1, %2 … replaced by the arguments, in order. An argument
// is put in as it is: a "%2" inside a path is never replaced in turn.
std::string refusalMessage(Refusal r, const std::vector<std::string>& args);
std::string refusalTitle(Refusal r);

// The ledger's refusals travel as errors of kind Refused whose code is kFirstRefusalCode plus the
// refusal's place in the table; the sentence is resolved when the error is made. LedgerInUse
// (another program holds the ledger) travels as kind Busy with its code.
inline constexpr int kFirstRefusalCode = 1000;
int refusalCode(Refusal r);
Error refusalError(Refusal r, std::vector<std::string> args = {});
// Which of the ledger's entries made e, if one did.
std::optional<Refusal> refusalOf(const Error& e);
// True for the entries that tell a failure of the ledger file rather than a rule of entry.
bool isStoreFailure(Refusal r);

// A use case's result refused by a rule of entry (nothing stored).
template <typename T>
bool isRefusal(const Result<T>& r) {
    if (r.ok()) return false;
    const auto which = refusalOf(r.error());
    return which && !isStoreFailure(*which);
}

// A use case's result stopped by the database (rolled back, nothing stored).
template <typename T>
bool isFailure(const Result<T>& r) {
    return !r.ok() && !isRefusal(r);
}

std::string failureSentence(const Error& e);

// The sentence the user reads when a use case did not succeed; empty when it did.
template <typename T>
std::string messageOf(const Result<T>& r) {
    if (r.ok()) return {};
    return isRefusal(r) ? r.error().message() : failureSentence(r.error());
}

}  // namespace hf::ledger
