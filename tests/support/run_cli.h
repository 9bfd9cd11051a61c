#pragma once

#include <functional>
#include <string>
#include <vector>

namespace hf::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

// Runs the built hefeng-cli with the arguments (no shell involved) and collects its output.
// inChild runs in the child before the program starts (a change of user, a private mount).
CliRun runCli(const std::vector<std::string>& args, const std::function<void()>& inChild = {});

}  // namespace hf::test
