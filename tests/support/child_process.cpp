/*
 * Fork helpers for tests that must observe a child's end: a crash test can kill the child at a
 * chosen moment and inspect the raw wait status, and a hang check waits under a watchdog and
 * reports only a normal exit code. Each child runs `body` and leaves through `_exit` with its
 * result.
 */
#include "support/child_process.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

namespace hf::test {

int waitStatusOfChild(const std::function<int()>& body, std::optional<std::chrono::microseconds> killAfter) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    // `_exit` ends the child without running the parent's atexit handlers or flushing its copied
    // stdio buffers.
    if (child == 0) ::_exit(body());
    if (killAfter) {
        // The kill is sent after the delay whether or not the child has already finished.
        std::this_thread::sleep_for(*killAfter);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child ? status : -1;
}

std::optional<int> exitCodeWithin(const std::function<int()>& body, std::chrono::milliseconds watchdog) {
    const pid_t child = ::fork();
    if (child < 0) return std::nullopt;
    if (child == 0) ::_exit(body());
    const auto deadline = std::chrono::steady_clock::now() + watchdog;
    int status = 0;
    for (;;) {
        // Polled with `WNOHANG` every 5 ms, so the wait ends as soon as the child exits rather
        // than at the deadline.
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) break;
        if (done < 0) return std::nullopt;
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // A child ended by a signal yields nothing rather than a code.
    if (!WIFEXITED(status)) return std::nullopt;
    return WEXITSTATUS(status);
}

// -1 is the failure value of `waitStatusOfChild`, not a real wait status, so it is excluded first.
bool killedBySigkill(int status) { return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL; }

}  // namespace hf::test
