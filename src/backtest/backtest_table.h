#pragma once

#include <string>
#include <vector>

#include "backtest/backtest.h"

namespace hf {

// The backtest's summary as the command line prints it and the 回测 screen shows it: the column
// titles, one row of cells per hold period (percentages with two decimals, "-" where there is
// no return), and the sentence that counts stocks and signals.
std::vector<std::string> backtestTableTitles();
std::vector<std::string> backtestTableRow(const HoldFigures& figures);
std::string backtestCountsSentence(const BacktestOutcome& outcome);

}  // namespace hf
