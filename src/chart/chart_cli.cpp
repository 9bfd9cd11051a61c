#include "cli/cli_support.h"

namespace hf::cli {

std::vector<Command> chartCommands() { return {}; }

}  // namespace hf::cli
