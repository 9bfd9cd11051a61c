/*
 * The query module adds no command-line commands; queryCommands returns an empty list.
 */
#include "cli/cli_support.h"

namespace hf::cli {

std::vector<Command> queryCommands() { return {}; }

}  // namespace hf::cli
