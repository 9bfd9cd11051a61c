/*
 * Checks the command-line program's help and its argument errors. listedCommands parses the
 * program help into command entries, and each listed command is then asked for its own help, so
 * any command added to the list must also answer --help. Refused arguments must give an exact
 * Chinese message with status 2 and create nothing. The first output line of several commands must
 * equal the column keys the README's table gives. When HEFENG_GUI_PATH is defined, the desktop
 * program's help and refused starts are also checked, each run under a time limit.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

bool hasChinese(const std::string& text) {
    // Every CJK unified ideograph is a three-byte UTF-8 sequence led by 0xE4..0xE9.
    for (unsigned char c : text)
        if (c >= 0xE4 && c <= 0xE9) return true;
    // A rough test: other characters whose UTF-8 form starts with these bytes also pass. Text
    // holding only ASCII and full-width punctuation such as "：", which is led by 0xEF, fails.
    return false;
}

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    // getline drops each '\n'. A last line without a newline is still kept, and a trailing newline
    // adds no empty line.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The command words of each entry under "命令：" in the program's help: a line indented by
// two spaces, its description on the next line indented by six.
std::vector<std::string> listedCommands(const std::string& help, std::vector<std::string>& descriptions) {
    const auto lines = linesOf(help);
    std::vector<std::string> names;
    auto it = std::find(lines.begin(), lines.end(), "命令：");
    // An entry line starts with exactly two spaces. The first line that is blank, unindented or
    // indented by three or more ends the list.
    for (++it; it != lines.end() && it->starts_with("  ") && !it->starts_with("   "); ++it) {
        std::string name;
        std::istringstream words(it->substr(2));
        // Collects leading words that start with a lowercase ASCII letter. Example: "  ledger show
        // 类型" gives "ledger show". A Chinese placeholder or "[--last" stops the name.
        for (std::string word; words >> word && !word.empty() && word[0] >= 'a' && word[0] <= 'z';)
            name += (name.empty() ? "" : " ") + word;
        names.push_back(name);
        // Consumes the next line as the description and moves it past that line, so the loop's
        // ++it reaches the next entry. On the last line the description is "".
        descriptions.push_back(it + 1 != lines.end() ? *++it : "");
    }
    return names;
}

class CliHelp : public ::testing::Test {
protected:
    test::CliRun cli(std::vector<std::string> args) {
        // Each run through cli uses this test's temporary directory as --appdir.
        args.insert(args.begin(), {"--appdir", dir.path().string()});
        return test::runCli(args);
    }
    test::TempDir dir;
};

TEST_F(CliHelp, ProgramHelpIsChineseAndListsEveryCommandWithADescription) {
    const auto help = cli({"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("用法：hefeng-cli [--appdir 目录] 命令 [参数]\n")) << help.out;
    std::vector<std::string> descriptions;
    const auto names = listedCommands(help.out, descriptions);
    // At least 40 entries, so parsing that stopped early, for example at a moved heading, does not
    // pass quietly.
    ASSERT_GE(names.size(), 40u) << help.out;
    for (size_t i = 0; i < names.size(); ++i) {
        // A description must carry the six-space indent and Chinese text.
        EXPECT_TRUE(descriptions[i].starts_with("      ") && hasChinese(descriptions[i]))
            << names[i] << ": " << descriptions[i];
    }
    // Without arguments the same help goes to the error stream, as a usage error.
    const auto bare = test::runCli({});
    EXPECT_EQ(bare.status, 2);
    EXPECT_EQ(bare.err, help.out);
    EXPECT_EQ(cli({"-h"}).out, help.out);
}

TEST_F(CliHelp, EveryCommandHasItsOwnChineseHelp) {
    std::vector<std::string> descriptions;
    const auto names = listedCommands(cli({"--help"}).out, descriptions);
    for (const std::string& name : names) {
        std::vector<std::string> args;
        std::istringstream words(name);
        // A name of several words, such as "ledger show", becomes several arguments placed before
        // the flag.
        for (std::string word; words >> word;) args.push_back(word);
        for (const char* flag : {"--help", "-h"}) {
            args.push_back(flag);
            const auto run = cli(args);
            // The pop returns args to the bare command words before the second flag is pushed.
            args.pop_back();
            EXPECT_EQ(run.status, 0) << name << ' ' << flag;
            const auto lines = linesOf(run.out);
            ASSERT_GE(lines.size(), 2u) << name;
            // The usage line names the whole command after the common prefix.
            EXPECT_TRUE(lines[0].starts_with("用法：hefeng-cli [--appdir 目录] " + name)) << lines[0];
            EXPECT_TRUE(hasChinese(lines[1])) << name << ": " << lines[1];
        }
    }
    // No help run created a market directory.
    EXPECT_FALSE(fs::exists(dir / "shdata")) << "help changes nothing";
}

TEST_F(CliHelp, ArgumentErrorsAreChineseSentencesWithStatus2) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"nosuch"}, "hefeng-cli: 没有 'nosuch' 这个命令（命令列表见“hefeng-cli --help”）\n"},
        {{"days", "sh", "600000", "--bogus", "1"},
         "hefeng-cli: 没有 --bogus 这个选项（用法见“hefeng-cli days --help”）\n"},
        {{"ledger", "buy", "600000", "100", "10", "--market"},
         "hefeng-cli: 选项 --market 后面缺少取值（用法见“hefeng-cli ledger buy --help”）\n"},
        {{"days", "sh"},
         "hefeng-cli: 参数不对，用法：hefeng-cli [--appdir 目录] days sh|sz|bj 代码 [--last N] [--raw | --period "
         "day|week|month]\n"},
        {{"ledger", "deposit"},
         "hefeng-cli: 参数不对，用法：hefeng-cli [--appdir 目录] ledger deposit 金额 [--date YYYYMMDD]\n"},
        {{"watch", "add", "sh"}, "hefeng-cli: 参数不对，用法：hefeng-cli [--appdir 目录] watch add sh|sz|bj 代码\n"},
        {{"backup"}, "hefeng-cli: 参数不对，用法：hefeng-cli [--appdir 目录] backup 文件.zip\n"},
        {{"names", "xx"}, "hefeng-cli: 市场须是 sh、sz 或 bj，不是 'xx'（用法见“hefeng-cli names --help”）\n"},
        {{"list", "sz", "--order", "price"},
         "hefeng-cli: --order 须是 name、change、reversal 或 volume（用法见“hefeng-cli list --help”）\n"},
        {{"demo-import", (dir / "x.txt").string(), "--stocks", "9991"},
         "hefeng-cli: --stocks 须是不大于 9990 的整数（用法见“hefeng-cli demo-import --help”）\n"},
        {{"ledger", "reverse", "x"},
         "hefeng-cli: 交易号须是“ledger show trades”显示的序号（用法见“hefeng-cli ledger reverse --help”）\n"},
    };
    for (const auto& c : cases) {
        const auto run = cli(c.args);
        // Each refused argument: status 2, the exact stderr and nothing on stdout.
        EXPECT_EQ(run.status, 2) << c.args[0];
        EXPECT_EQ(run.err, c.err);
        EXPECT_EQ(run.out, "") << c.args[0];
    }
    // 9991 is one over the 9990 the message names. The refused demo-import must not have written
    // its output.
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
    EXPECT_FALSE(fs::exists(dir / "hfjysjk.mdb")) << "a refused argument opens no ledger";
}

// The column keys of a command as the README's table lists them: the first code span of the
// second cell in the row whose first code span is the command.
std::string readmeKeys(const std::string& readme, const std::string& command) {
    for (const std::string& line : linesOf(readme)) {
        // The backtick right after the name makes the match exact: "list" does not match a row for
        // "list sz".
        if (!line.starts_with("| `" + command + "`")) continue;
        // The first " | " ends the first cell, and the next backtick opens the first code span of
        // the second cell. Example: "| `list` | `code name close` |" gives "code name close".
        const size_t cell = line.find(" | ");
        const size_t open = line.find('`', cell);
        return line.substr(open + 1, line.find('`', open + 1) - open - 1);
    }
    // A marker no header can equal, so a missing row fails and names itself.
    return "(not in the README)";
}

TEST_F(CliHelp, HeaderLinesAreTheKeysTheReadmeLists) {
    const char* source = hf::test::sourceTreeRoot();
    if (!source) GTEST_SKIP() << "HEFENG_SOURCE_DIR not set";
    std::ifstream in(fs::path(source) / "README.md");
    const std::string readme((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    test::TempDir outside;  // files of ours that may not lie in the data directory
    const std::string day = (dir / "in.day").string();
    // Makes an import file of 4 stocks with 30 days each. The cases run in order, and append loads
    // this file before the rows that list or screen stocks.
    ASSERT_EQ(test::runCli({"demo-import", day, "--stocks", "4", "--days", "30"}).status, 0);
    const struct {
        std::string row;
        std::vector<std::string> args;
    } cases[] = {
        {"demo-import", {"demo-import", (dir / "other.day").string(), "--stocks", "2", "--days", "3"}},
        {"check", {"check", day}},
        {"append", {"append", day}},
        {"names", {"names", "sz"}},
        {"list", {"list", "sz"}},
        {"screen", {"screen", "sz", "--expr", "C>0"}},
        {"find", {"find", "0"}},
        {"watch show", {"watch", "show"}},
        {"formulas", {"formulas"}},
        {"trim", {"trim", "sz", "--all", "--after", "20991231"}},
        {"ledger settings", {"ledger", "settings"}},
        {"ledger show profit", {"ledger", "show", "profit"}},
        {"ledger show returns", {"ledger", "show", "returns"}},
        {"backup", {"backup", (outside / "b.zip").string()}},
    };
    for (const auto& c : cases) {
        const auto run = cli(c.args);
        ASSERT_EQ(run.status, 0) << c.row << ": " << run.err;
        // The header is the first output line. Tabs become spaces to compare with the README's
        // space-separated keys: "code\tname" becomes "code name".
        std::string header = run.out.substr(0, run.out.find('\n'));
        std::replace(header.begin(), header.end(), '\t', ' ');
        EXPECT_EQ(header, readmeKeys(readme, c.row)) << c.row;
    }
}

#ifdef HEFENG_GUI_PATH
// The desktop program answers these before its window system starts; a run that opened the
// main menu instead is stopped by the watchdog and fails.
test::CliRun desktop(const std::vector<std::string>& args) {
    // A run that has not ended within 20 seconds is stopped and fails.
    return test::runProgramWithin(HEFENG_GUI_PATH, args, std::chrono::seconds(20));
}

TEST(DesktopProgram, HelpIsChineseAndNamesEveryOption) {
    const auto help = desktop({"--help"});
    ASSERT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.starts_with("用法：hefeng [--appdir 目录] [--scale 比例] [--screenshots 目录]\n")) << help.out;
    const auto lines = linesOf(help.out);
    for (const std::string option :
         {"--appdir 目录 ", "--scale 比例 ", "--screenshots 目录 ", "--version ", "--help "}) {
        const auto line = std::find_if(lines.begin(), lines.end(),
                                       [&](const std::string& l) { return l.starts_with("  " + option); });
        ASSERT_NE(line, lines.end()) << option;
        // Skips the two-space indent and the option itself; the rest of the line must hold
        // Chinese.
        EXPECT_TRUE(hasChinese(line->substr(option.size() + 2))) << *line;
    }
    EXPECT_EQ(desktop({"-h"}).out, help.out);
}

TEST(DesktopProgram, ArgumentErrorsAreChineseSentencesWithStatus2) {
    test::TempDir dir;
    const std::string appDir = dir.path().string();
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--appdir", appDir, "--scale", "3"},
         "hefeng: --scale 须是 1、1.25、1.5 或 2，不是 '3'（用法见“hefeng --help”）\n"},
        {{"--appdir", appDir, "--scale", "1.5x"},
         "hefeng: --scale 须是 1、1.25、1.5 或 2，不是 '1.5x'（用法见“hefeng --help”）\n"},
        {{"--appdir", appDir, "--scale"}, "hefeng: 选项 --scale 后面缺少取值（用法见“hefeng --help”）\n"},
        {{"--appdir"}, "hefeng: 选项 --appdir 后面缺少取值（用法见“hefeng --help”）\n"},
        {{"--appdir", appDir, "--screenshots"}, "hefeng: 选项 --screenshots 后面缺少取值（用法见“hefeng --help”）\n"},
    };
    for (const auto& c : cases) {
        const auto run = desktop(c.args);
        // Failures are labelled by the last argument, which tells the cases apart.
        EXPECT_EQ(run.status, 2) << c.args.back();
        EXPECT_EQ(run.err, c.err);
    }
    // Not even the valid appDir given in most cases may be touched by a refused start.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "a refused start touches no data directory";
}

TEST(DesktopProgram, AScreenshotTourNotKnownIsRefusedBeforeAnyWindow) {
    test::TempDir dir;
    ::setenv("HEFENG_SCREENSHOT_TOUR", "first_start", 1);
    const auto run =
        desktop({"--appdir", (dir.path() / "data").string(), "--screenshots", (dir.path() / "shots").string()});
    ::unsetenv("HEFENG_SCREENSHOT_TOUR");
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err, "hefeng: 没有名为“first_start”的截图路线（HEFENG_SCREENSHOT_TOUR 见“hefeng --help”）\n");
    // The refusal must come before either path given on the command line is created.
    EXPECT_TRUE(fs::is_empty(dir.path())) << "neither a data directory nor a picture folder is made";
}
#endif

}  // namespace
}  // namespace hf
