// hefeng-cli: the store, lists, screening and ledger from the command line.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

#include "backup/app_dir_restore.h"
#include "base/io_trace.h"
#include "base/version.h"
#include "commands/cli_support.h"
#include "commands/command_help.h"
#include "store/app_dir.h"
#include "store/leftovers.h"
#include "store/startup.h"
#include "store/store.h"
#include "store/writer_lock.h"

namespace fs = std::filesystem;
using namespace hf;

namespace {

// Concatenates every subsystem's commands in this order; when two commands have the same number of
// words and both match, findCommand keeps the one listed first.
std::vector<cli::Command> allCommands() {
    std::vector<cli::Command> all;
    for (auto part : {cli::storeCommands, cli::importCommands, cli::queryCommands, cli::screeningCommands,
                      cli::chartCommands, cli::formulaCommands, cli::ledgerCommands, cli::backupCommands}) {
        auto commands = part();
        all.insert(all.end(), commands.begin(), commands.end());
    }
    return all;
}

std::vector<std::string> commandNames(const std::vector<cli::Command>& commands) {
    std::vector<std::string> names;
    for (const auto& c : commands) names.push_back(c.name);
    return names;
}

// The command whose words match the start of args (the longest such command).
const cli::Command* findCommand(const std::vector<cli::Command>& commands, const std::vector<std::string>& args,
                                size_t& words) {
    const cli::Command* best = nullptr;
    for (const auto& c : commands) {
        std::vector<std::string> parts;
        // Splits the command name at spaces: "ledger deposit" gives "ledger" and "deposit", and
        // the last pass ends with start one past the name's end.
        for (size_t start = 0; start <= c.name.size();) {
            const size_t end = std::min(c.name.find(' ', start), c.name.size());
            parts.push_back(c.name.substr(start, end - start));
            start = end + 1;
        }
        // Skips commands longer than the arguments and, once a match is found, any command with no
        // more words than it, so for "ledger deposit 100" the two-word "ledger deposit" beats a
        // one-word "ledger" and words ends at 2.
        if (parts.size() > args.size() || (best && parts.size() <= words)) continue;
        if (std::equal(parts.begin(), parts.end(), args.begin())) {
            best = &c;
            words = parts.size();
        }
    }
    return best;
}

// With HEFENG_IO_TRACE=FILE every step by which the command changes files is appended to FILE,
// one line "step<TAB>path<TAB>other" each: the test of the power-loss order reads it.
void traceFileChanges() {
    // An unset or empty variable turns tracing off.
    const char* file = std::getenv("HEFENG_IO_TRACE");
    if (!file || !*file) return;
    // The descriptor is opened once in append mode and captured by the observer, so every later
    // step of this process writes to the same file.
    const int fd = ::open(file, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    setIoObserver([fd](IoStep step, const fs::path& path, const fs::path& other) {
        const std::string line = std::string(ioStepName(step)) + '\t' + path.string() + '\t' + other.string() + '\n';
        // A failed write is ignored, so tracing never changes what the command does or returns.
        if (::write(fd, line.data(), line.size()) < 0) return;
    });
}

}  // namespace

int main(int argc, char** argv) {
    // Installed before anything else so the start-up steps below are traced too.
    traceFileChanges();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::optional<std::string> appDirText;
    // --appdir is recognised only as the first argument, as "--appdir DIR" or "--appdir=DIR";
    // substr(9) drops the nine characters of "--appdir=".
    if (args.size() >= 2 && args[0] == "--appdir") {
        appDirText = args[1];
        args.erase(args.begin(), args.begin() + 2);
    } else if (!args.empty() && args[0].starts_with("--appdir=")) {
        appDirText = args[0].substr(9);
        args.erase(args.begin());
    }
    if (!args.empty() && args[0] == "--version") {
        std::cout << "hefeng-cli " << programVersion() << '\n';
        return cli::kSuccess;
    }
    const auto commands = allCommands();
    // Bare "hefeng-cli" prints the program help to stderr and exits with the usage status; an
    // explicit help request prints to stdout and succeeds.
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        cli::printProgramHelp(args.empty() ? std::cerr : std::cout, commandNames(commands));
        return args.empty() ? cli::kUsage : cli::kSuccess;
    }
    size_t words = 0;
    const cli::Command* command = findCommand(commands, args, words);
    if (!command) {
        std::cerr << "hefeng-cli: 没有 '" << cli::cellText(args[0]) << "' 这个命令（命令列表见“hefeng-cli --help”）\n";
        return cli::kUsage;
    }
    // The command gets only the arguments after its words: for "ledger deposit 100" with words 2
    // its args are {"100"}; appDir stays empty until chosen below.
    cli::Context ctx{{},
                     std::vector<std::string>(args.begin() + static_cast<long>(words), args.end()),
                     std::cout,
                     std::cerr,
                     command->name};
    // Checked before AppDir is chosen or touched, so a command's help works even where no data
    // directory can be used.
    if (std::find(ctx.args.begin(), ctx.args.end(), "--help") != ctx.args.end() ||
        std::find(ctx.args.begin(), ctx.args.end(), "-h") != ctx.args.end()) {
        cli::printCommandHelp(std::cout, command->name);
        return cli::kSuccess;
    }
    // A given --appdir that is blank after trimming is a usage error rather than a fall-back to
    // the default choice.
    if (appDirText && trimmedAppDir(*appDirText).empty()) return cli::usageError(ctx, "--appdir 后面须是一个目录");
    // Only chosen here; the writing commands create it through the start-up steps below.
    auto choice = chooseAppDir(appDirInputsOfProcess(appDirText));
    if (!choice) return cli::failure(ctx, choice.error());
    ctx.appDir = choice->dir;

    // Commands that read stored results fail here, before any lock is taken, when the store is
    // absent.
    if (command->needsStore)
        if (auto s = requireExistingStore(ctx.appDir); !s) return cli::failure(ctx, s.error());
    std::optional<WriterLock> lock;
    // A writing command first ensures the directory exists, then takes the writer lock, settles an
    // interrupted restore and clears leftovers, in that order; the lock sits in the optional until
    // main returns, so it is held for the whole run.
    if (command->writesStore) {
        if (auto made = ensureAppDir(ctx.appDir); !made) return cli::failure(ctx, made.error());
        auto acquired = WriterLock::acquire(ctx.appDir);
        if (!acquired) return cli::failure(ctx, acquired.error());
        lock.emplace(std::move(*acquired));
        auto settled = settleInterruptedRestore(ctx.appDir);
        if (!settled) return cli::failure(ctx, settled.error());
        // The settled result carries an optional message, printed only when a restore was actually
        // settled.
        if (*settled) std::cerr << "hefeng-cli: " << **settled << '\n';
        if (auto cleared = removeLeftovers(ctx.appDir); !cleared) return cli::failure(ctx, cleared.error());
        // The loop returns on the first error prepareStore reports; commands that need the store
        // skip this step because the check above already required it to exist.
        if (!command->needsStore)
            for (const Error& e : prepareStore(ctx.appDir)) return cli::failure(ctx, e);
    }
    return command->run(ctx);
}
