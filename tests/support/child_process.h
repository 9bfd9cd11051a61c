#pragma once

#include <chrono>
#include <functional>
#include <optional>

namespace hf::test {

// Runs body in a forked child that exits with body's result, and returns the child's wait
// status, or -1 when the fork or the wait failed. With killAfter, the parent sends SIGKILL after
// that time (the child may have finished before). Used by the crash tests: a write stopped at
// any moment, as a power cut or a kill would stop it.
int waitStatusOfChild(const std::function<int()>& body,
                      std::optional<std::chrono::microseconds> killAfter = std::nullopt);

// Runs body in a forked child and returns its exit code, or nothing when it has not ended after
// watchdog (it is then killed) or did not exit normally: for code that must not hang. The wait
// ends as soon as the child does.
std::optional<int> exitCodeWithin(const std::function<int()>& body, std::chrono::milliseconds watchdog);

// A wait status of a child ended by SIGKILL.
bool killedBySigkill(int status);

}  // namespace hf::test
