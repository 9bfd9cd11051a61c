/*
 * Runs a program in a forked child, with stdout and stderr redirected to files in a temporary
 * directory, and an optional hook run before the exec. It then waits, optionally under a watchdog
 * that kills an overrunning child. Finally it gathers the exit status, both outputs and whether a
 * kill was needed into a `CliRun`. The three public entry points differ only in program path, hook
 * and watchdog.
 */
#include "support/run_cli.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <thread>

#include "support/temp_dir.h"

namespace hf::test {
namespace {

std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

namespace {

// Waits for pid, killing it after watchdog; true when it had to be killed.
bool waitWithin(pid_t pid, int& status, std::optional<std::chrono::milliseconds> watchdog) {
    if (!watchdog) {
        waitpid(pid, &status, 0);
        return false;
    }
    const auto deadline = std::chrono::steady_clock::now() + *watchdog;
    // `waitpid` returns 0 while the child runs; an exit or a wait error ends the loop.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

CliRun runWith(std::string program, const std::vector<std::string>& args, const std::function<void()>& inChild,
               std::optional<std::chrono::milliseconds> watchdog) {
    // Removed when `runWith` returns, after both output files have been read.
    TempDir io;
    const auto outPath = io / "out";
    const auto errPath = io / "err";
    std::vector<char*> argv;
    argv.push_back(program.data());
    // Copied, and `program` taken by value, because `execv` needs non-const `char*` arguments.
    std::vector<std::string> copy = args;
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    CliRun run;
    const pid_t pid = fork();
    if (pid == 0) {
        // Opened in the child, so each run starts from truncated files.
        const int out = ::open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        dup2(err, 2);
        // Runs after redirection, so anything the hook prints is captured too.
        if (inChild) inChild();
        execv(program.c_str(), argv.data());
        // Reached only when `execv` fails.
        _exit(127);
    }
    int status = 0;
    run.killed = waitWithin(pid, status, watchdog);
    // A child killed or ended by a signal gets status -1.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = slurp(outPath);
    run.err = slurp(errPath);
    return run;
}

}  // namespace

CliRun runCli(const std::vector<std::string>& args, const std::function<void()>& inChild) {
    return runWith(HEFENG_CLI_PATH, args, inChild, std::nullopt);
}

CliRun runCliWithin(const std::vector<std::string>& args, std::chrono::milliseconds watchdog) {
    return runWith(HEFENG_CLI_PATH, args, {}, watchdog);
}

CliRun runProgramWithin(const std::string& program, const std::vector<std::string>& args,
                        std::chrono::milliseconds watchdog) {
    return runWith(program, args, {}, watchdog);
}

}  // namespace hf::test
