#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace hf::cli {

// What hefeng-cli says about one command: its argument synopsis (option names and fixed words
// as typed, placeholders in Chinese), a one-line description and, where needed, more lines
// shown by "COMMAND --help".
struct CommandHelp {
    std::string_view name;     // the command words: "days", "ledger deposit"
    std::string_view usage;    // after the name; empty when it takes no arguments
    std::string_view summary;  // one line
    std::string_view details;  // further lines, "\n"-separated; may be empty
};

// The help of a command, or nullptr for a name the table does not know.
const CommandHelp* findCommandHelp(std::string_view name);

// "hefeng-cli [--appdir 目录] NAME USAGE": how the command is called.
std::string commandSynopsis(std::string_view name);
// The usage line, the description and the details of one command.
void printCommandHelp(std::ostream& out, std::string_view name);
// The program's own help: how it is called, where the data lives, then each command of
// `names` with its usage and description.
void printProgramHelp(std::ostream& out, const std::vector<std::string>& names);

}  // namespace hf::cli
