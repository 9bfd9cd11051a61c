#pragma once

#include <optional>
#include <string>
#include <utility>
#include <variant>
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
};

struct RefusalText {
    Refusal refusal;
    const char* message;
    const char* title;
};

// Every refusal with its message and title, in the order of the enumeration.
const std::vector<RefusalText>& refusalTable();
std::string refusalMessage(Refusal r);
// The message with its placeholders %1, %2 … replaced by the arguments, in order.
std::string refusalMessage(Refusal r, const std::vector<std::string>& args);
std::string refusalTitle(Refusal r);

// What a use case gives back: its result, a refusal (nothing stored), or a failure of the
// database (rolled back, nothing stored).
template <typename T>
class [[nodiscard]] Outcome {
public:
    Outcome(T value) : m_v(std::move(value)) {}
    Outcome(Refusal r) : m_v(r) {}
    // A refusal whose message names what it is about (a date, a reason).
    Outcome(Refusal r, std::vector<std::string> args) : m_v(r), m_args(std::move(args)) {}
    Outcome(Error e) : m_v(std::move(e)) {}

    bool ok() const { return std::holds_alternative<T>(m_v); }
    explicit operator bool() const { return ok(); }
    bool refused() const { return std::holds_alternative<Refusal>(m_v); }
    Refusal refusal() const { return std::get<Refusal>(m_v); }
    const std::vector<std::string>& refusalArgs() const { return m_args; }
    bool failed() const { return std::holds_alternative<Error>(m_v); }
    const Error& error() const { return std::get<Error>(m_v); }
    T& value() { return std::get<T>(m_v); }
    const T& value() const { return std::get<T>(m_v); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    T& operator*() { return value(); }
    const T& operator*() const { return value(); }
    // The sentence the user reads when it did not succeed.
    std::string message() const;

private:
    std::variant<T, Refusal, Error> m_v;
    std::vector<std::string> m_args;
};

std::string failureSentence(const Error& e);

// The refusal or failure of one outcome passed on as another's.
template <typename T, typename U>
Outcome<T> failureOf(const Outcome<U>& o) {
    if (o.refused()) return Outcome<T>(o.refusal(), o.refusalArgs());
    return o.error();
}

template <typename T>
std::string Outcome<T>::message() const {
    if (refused()) return refusalMessage(refusal(), m_args);
    if (failed()) return failureSentence(error());
    return {};
}

}  // namespace hf::ledger
