#pragma once

#include <optional>
#include <ostream>
#include <string>

namespace hf {

// What `hefeng --help` prints: how the program is called and each of its options.
void printProgramHelp(std::ostream& out);

// The usage error in the arguments of hefeng, as the one Chinese sentence printed before the
// program exits with status 2: an option of ours without its value, or a --scale that is not
// one of the display scales. Other arguments are left to the toolkit.
std::optional<std::string> argumentError(int argc, char** argv);

}  // namespace hf
