#pragma once

#include <string>
#include <vector>

namespace hf::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built hefeng-cli with the arguments (no shell involved) and collects its output.
CliRun runCli(const std::vector<std::string>& args);

}  // namespace hf::test
