#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "base/error.h"
#include "store/market.h"

namespace hf::cli {

// Exit statuses of every command.
inline constexpr int kSuccess = 0;
inline constexpr int kFailure = 1;
inline constexpr int kUsage = 2;

// What a command gets: AppDir, its own arguments (after the command words) and the streams;
// `command` names it in the usage errors.
struct Context {
    std::filesystem::path appDir;
    std::vector<std::string> args;
    std::ostream& out;
    std::ostream& err;
    std::string command;
};

// A command's words and how it runs; what it says in --help is in commands/command_help.cpp.
struct Command {
    std::string name;  // one or two words: "days", "ledger deposit"
    bool writesStore;  // takes the writer lock and runs the start-up steps first
    std::function<int(Context&)> run;
    // Turns stored data into results (lists, screening): the data directory must exist and
    // hold a name table; it is never created.
    bool needsStore = false;
};

// Commands of each subsystem; main() concatenates them.
std::vector<Command> storeCommands();
std::vector<Command> importCommands();
std::vector<Command> queryCommands();
std::vector<Command> screeningCommands();
std::vector<Command> chartCommands();
std::vector<Command> ledgerCommands();
std::vector<Command> backupCommands();
std::vector<Command> formulaCommands();

// Splits arguments into positionals and "--name value" options; flags listed in
// booleanFlags take no value. Unknown options and missing values are usage errors.
struct ParsedArgs {
    std::vector<std::string> positional;
    std::map<std::string, std::string> options;           // an option given twice: its last value
    std::multimap<std::string, std::string> givenValues;  // every value of every option, in order
    bool help = false;

    std::optional<std::string> option(const std::string& name) const;
    // Every value of an option that may be repeated (--param N=9 --param M=3), in order.
    std::vector<std::string> values(const std::string& name) const;
};

std::optional<ParsedArgs> parseArgs(Context& ctx, const std::vector<std::string>& allowedOptions,
                                    const std::vector<std::string>& booleanFlags = {});

// A usage error: the sentence, then where the command's usage is shown; exits 2.
int usageError(Context& ctx, const std::string& message);
// The arguments do not fit the command: its usage line; exits 2.
int wrongArguments(Context& ctx);
// The refusal of --param beside --expr: a typed formula has no parameters to set.
inline constexpr const char* kExpressionHasNoParameters = "--expr写的公式没有参数，--param只能用于公式库中的公式";
int failure(Context& ctx, const std::string& message);
// Prints the error's one Chinese sentence.
int failure(Context& ctx, const Error& error);

// Text for one cell of tab-separated output: control characters (a tab or a line break inside
// a stored name) become spaces.
std::string cellText(std::string_view text);

// "sh" or "sz", else a usage error is printed and nothing returned.
std::optional<Market> parseMarket(Context& ctx, const std::string& tag);
// A stock named by a market and a code argument: "sh 600000", "sh sh600000", "sz 000001.SZ".
// The code is six digits with at most a market prefix or suffix (store/security_code.h), which
// must agree with the market; else a usage error is printed and nothing returned.
struct StockArg {
    Market market;
    std::string code;  // six digits
};
std::optional<StockArg> parseStock(Context& ctx, const std::string& marketText, const std::string& codeText);
// A whole non-negative number, else nothing.
std::optional<long long> parseCount(const std::string& text);

}  // namespace hf::cli
