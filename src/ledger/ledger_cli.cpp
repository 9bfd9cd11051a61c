#include "cli/cli_support.h"

namespace hf::cli {

std::vector<Command> ledgerCommands() { return {}; }

}  // namespace hf::cli
