#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace hf::test {

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
    bool killed = false;
};

// Runs the built hefeng-cli with the arguments (no shell involved) and collects its output.
// inChild runs in the child before the program starts (a change of user, a private mount).
CliRun runCli(const std::vector<std::string>& args, const std::function<void()>& inChild = {});
// The same for a command that must not hang: a program still running after watchdog is killed,
// and the run has status -1 and killed set.
CliRun runCliWithin(const std::vector<std::string>& args, std::chrono::milliseconds watchdog);
// Another program of ours (its path), likewise.
CliRun runProgramWithin(const std::string& program, const std::vector<std::string>& args,
                        std::chrono::milliseconds watchdog);

}  // namespace hf::test
