#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "query/condition_eval.h"
#include "query/formula_messages.h"
#include "store/day_record.h"

namespace hf {

// The signal formula (信号公式): a stored screening formula the user chose, whose days carry
// SignalFlag = 1. Its name is remembered in the settings file under this key (empty: none).
inline constexpr const char* kSignalFormulaKey = "signal.formula";

struct SignalFormula {
    std::string name;
    ScreeningSettings settings;
    std::size_t window = 1;  // the formula's search window N
};

// The chosen signal formula, or none. Refused when the chosen name is no longer in the formula
// file or the formula no longer plans (the refusal says why).
Refusable<std::optional<SignalFormula>> chosenSignalFormula(const std::filesystem::path& appDir);

// Whether the formula holds on days[index]: a screening run with the formula over the days up
// to it would mark that day (its window is the N days ending on it). False while fewer than
// N + 1 days lead up to it, as a run leaves such a stock out.
bool signalHolds(const SignalFormula& formula, std::span<const StockDayRecord> days, std::size_t index);

// Sets SignalFlag of days[from] onwards: 1 where the formula holds, else 0; 0 on every day
// without a formula. Returns whether any flag changed.
bool flagSignals(const SignalFormula* formula, std::span<StockDayRecord> days, std::size_t from);

struct SignalChoice {
    std::string name;              // the formula chosen, empty for none
    std::int64_t stocks = 0;       // day files looked at
    std::int64_t rewritten = 0;    // day files whose flags changed (each replaced whole)
    std::int64_t flaggedDays = 0;  // days with SignalFlag 1 afterwards
};

// Chooses the signal formula by name (empty: none) and works SignalFlag out again over the
// whole history of every stock of both markets. The choice is remembered first, so a run that
// stops half-way is completed by choosing again. yield runs once per stock.
Refusable<SignalChoice> chooseSignalFormula(const std::filesystem::path& appDir, std::string_view name,
                                            const std::function<void()>& yield = {});

}  // namespace hf
