/*
 * Registers no import commands: importCommands returns an empty list.
 */
#include "cli/cli_support.h"

namespace hf::cli {

std::vector<Command> importCommands() { return {}; }

}  // namespace hf::cli
