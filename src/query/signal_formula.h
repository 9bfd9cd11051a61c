#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "formula/syntax_tree.h"
#include "query/condition_eval.h"
#include "query/formula_messages.h"
#include "store/day_record.h"
#include "store/events_file.h"
#include "store/market.h"

namespace hf {

// The signal formula (信号公式): a stored formula the user chose, whose days carry
// SignalFlag = 1. Its name is remembered in the settings file under kSignalFormulaKey (empty:
// none) and where it is kept under kSignalFormulaKindKey: "expression" for a formula of the
// formula book, anything else (or nothing, as in settings written before the book existed) for
// the fixed-condition formula file.
inline constexpr const char* kSignalFormulaKey = "signal.formula";
inline constexpr const char* kSignalFormulaKindKey = "signal.formulaKind";

enum class SignalFormulaKind { Conditions, Expression };

// The settings text of a kind ("conditions", "expression") and back.
std::string_view signalKindKey(SignalFormulaKind kind);
SignalFormulaKind signalKindFromKey(std::string_view key);

struct SignalFormula {
    std::string name;
    SignalFormulaKind kind = SignalFormulaKind::Conditions;
    // A fixed-condition formula: its settings and search window N.
    ScreeningSettings settings;
    std::size_t window = 1;
    // A formula of the book: its checked tree (parameters at their defaults); the condition is
    // the screen's (XG, else the last).
    std::shared_ptr<const CompiledFormula> expression;
};

// The chosen signal formula, or none. Refused when the chosen name is no longer where it was
// chosen from or the formula no longer plans or compiles (the refusal says why).
Result<std::optional<SignalFormula>> chosenSignalFormula(const std::filesystem::path& appDir);

// Stored days before a day that its flag depends on; nothing when it depends on every earlier
// day. withEvents: the stock has ex-rights events (an expression is read on the adjusted basis,
// which needs a margin before its first day).
std::optional<std::size_t> signalReach(const SignalFormula& formula, bool withEvents);

// Whether a fixed-condition formula holds on days[index]: a screening run with the formula over
// the days up to it would mark that day (its window is the N days ending on it). False while
// fewer than N + 1 days lead up to it, as a run leaves such a stock out.
bool signalHolds(const SignalFormula& formula, std::span<const StockDayRecord> days, std::size_t index);

// Sets SignalFlag of days[from] onwards: 1 where the formula holds, else 0; 0 on every day
// without a formula. days are a stock's stored days, either from its first or with at least
// signalReach days before from; events are the stock's (an expression sees the days
// forward-adjusted through them, rounded to priceDecimals places as screening and the chart
// do). Returns whether any flag changed.
bool flagSignals(const SignalFormula* formula, std::span<StockDayRecord> days, std::size_t from,
                 std::span<const ExRightsEvent> events, int priceDecimals);

// Ex-rights events of one market by stock code, each stock's in date order.
using EventsByCode = std::map<std::string, std::vector<ExRightsEvent>, std::less<>>;
Result<EventsByCode> eventsByCode(const std::filesystem::path& appDir, Market market);
std::span<const ExRightsEvent> eventsOf(const EventsByCode& events, std::string_view code);

struct SignalChoice {
    std::string name;  // the formula chosen, empty for none
    SignalFormulaKind kind = SignalFormulaKind::Conditions;
    std::int64_t stocks = 0;       // day files looked at
    std::int64_t rewritten = 0;    // day files whose flags changed (each replaced whole)
    std::int64_t flaggedDays = 0;  // days with SignalFlag 1 afterwards
};

// Chooses the signal formula by name (empty: none) and works SignalFlag out again over the
// whole history of every stock of both markets. Without a kind the name is looked up in the
// fixed-condition formula file first, then in the formula book; with one, only there. The
// choice is remembered first, so a run that stops half-way is completed by choosing again.
// yield runs once per stock.
Result<SignalChoice> chooseSignalFormula(const std::filesystem::path& appDir, std::string_view name,
                                         const std::function<void()>& yield = {},
                                         std::optional<SignalFormulaKind> kind = std::nullopt);

}  // namespace hf
