#pragma once

#include <vector>

#include "commands/cli_support.h"

namespace hf::cli {

// The command-line side of the chart and navigation: indicators, ex-rights events, the jump
// list and the watch list (chartCommands() gathers them with the chart command).
std::vector<Command> indicatorCommands();
std::vector<Command> eventCommands();
std::vector<Command> jumpCommands();
std::vector<Command> watchCommands();

}  // namespace hf::cli
