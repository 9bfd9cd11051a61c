#include "cli/cli_support.h"

namespace hf::cli {

std::vector<Command> screeningCommands() { return {}; }

}  // namespace hf::cli
