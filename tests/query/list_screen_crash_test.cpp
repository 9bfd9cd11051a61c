// `list` and `screen` killed at any moment: the result list is the old or the new one whole,
// the day files hold their old records with marks that the next run brings to exactly those
// of an uninterrupted run, and nothing of the store is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "base/le.h"
#include "import/append.h"
#include "import/demo_import.h"
#include "query/formula_codec.h"
#include "query/formula_controls.h"
#include "query/formula_record.h"
#include "query/result_list.h"
#include "store/day_record.h"
#include "store/startup.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::byte>;
using Tree = std::map<std::string, Bytes>;

bool isTemporary(const std::string& name) { return name.find(".tmp") != std::string::npos; }

// The files of a store; leftovers of interrupted saves and the screening mark index aside.
Tree storeFiles(const fs::path& app) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(app)) {
        const std::string rel = fs::relative(e.path(), app).string();
        if (!e.is_regular_file() || isTemporary(rel) || rel.ends_with(".idx")) continue;
        tree[rel] = test::readBytes(e.path());
    }
    return tree;
}

std::vector<std::string> temporaries(const fs::path& app) {
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(app))
        if (isTemporary(e.path().filename().string())) found.push_back(e.path().string());
    return found;
}

// A day file with every ScreenMark set to 0: what the screening run may change, taken out.
Bytes withoutMarks(Bytes bytes) {
    for (std::size_t at = kScreenMarkOffset; at + 4 <= bytes.size(); at += StockDayRecord::kSize)
        le::putF32(bytes.data() + at, 0.0f);
    return bytes;
}

pid_t startCli(const std::vector<std::string>& args) {
    std::vector<std::string> copy = args;
    std::string program = HEFENG_CLI_PATH;
    std::vector<char*> argv{program.data()};
    for (auto& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execv(program.c_str(), argv.data());
        ::_exit(127);
    }
    return pid;
}

// A market of 150 stocks over 120 days, marked and listed by an earlier screening run; the
// command under test replaces the list and (screen) moves the marks.
class KilledMidRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(prepareStore(initial).empty());
        DemoImportOptions o;
        o.stocks = 300;
        o.days = 120;
        ASSERT_TRUE(writeImportFile(base / "demo.day", makeDemoImport(o)).ok());
        AppendOptions a;
        a.flush = false;
        ASSERT_FALSE(appendImportFile(initial, base / "demo.day", a).error);
        addFormula(1, 3, 10);
        addFormula(2, 6, 30);
        ASSERT_EQ(cli(initial, {"screen", "sh", "--number", "1"}).status, 0);
    }

    // Reversal count above the limit on at least one of the days of the window.
    void addFormula(std::int64_t number, double limit, double window) {
        Formula f = Formula::defaults();
        f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = limit};
        f.searchWindow = window;
        FormulaRecord r;
        fillRecord(r, f, "反转" + std::to_string(number));
        r.Switches[kWindowSwitch] = 0;  // as saved before the window was kept: from the day counts
        ASSERT_TRUE(writeFormula(initial / kFormulaFileName, number, r).ok());
    }

    static test::CliRun cli(const fs::path& app, std::vector<std::string> args) {
        args.insert(args.begin(), {"--appdir", app.string()});
        return test::runCli(args);
    }

    // The uninterrupted run from the initial store.
    Tree uninterrupted(const std::vector<std::string>& args) {
        const fs::path app = base / "expected";
        fs::remove_all(app);
        fs::copy(initial, app, fs::copy_options::recursive);
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(cli(app, args).status, 0);
        runTime = std::chrono::steady_clock::now() - start;
        return storeFiles(app);
    }

    // Kills the command at random moments over its whole run and checks what it leaves.
    void killAtRandomMoments(const std::vector<std::string>& args, int attempts) {
        const Tree before = storeFiles(initial);
        const Tree after = uninterrupted(args);
        const Bytes& oldList = before.at(kResultListFileName);
        const Bytes& newList = after.at(kResultListFileName);
        ASSERT_NE(oldList, newList);
        const auto span = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count() * 5 / 4;
        std::mt19937 rng(29);
        for (int attempt = 0; attempt < attempts; ++attempt) {
            const std::string where = "kill " + std::to_string(attempt) + ": ";
            test::TempDir run;
            fs::copy(initial, run.path(), fs::copy_options::recursive);
            std::vector<std::string> full{"--appdir", run.path().string()};
            full.insert(full.end(), args.begin(), args.end());
            const pid_t child = startCli(full);
            ASSERT_GT(child, 0);
            std::this_thread::sleep_for(
                std::chrono::microseconds(std::uniform_int_distribution<long long>(0, span)(rng)));
            ::kill(child, SIGKILL);
            int status = 0;
            ASSERT_EQ(::waitpid(child, &status, 0), child);

            const Tree now = storeFiles(run.path());
            ASSERT_EQ(now.size(), before.size()) << where;
            for (const auto& [name, bytes] : now) {
                if (name == kResultListFileName) {
                    EXPECT_TRUE(bytes == oldList || bytes == newList)
                        << where << "a list of " << bytes.size() << " bytes";
                } else if (name.ends_with(".day")) {
                    EXPECT_EQ(withoutMarks(bytes), withoutMarks(before.at(name))) << where << name;
                } else {
                    EXPECT_EQ(bytes, before.at(name)) << where << name;
                }
            }
            const auto rerun = cli(run.path(), args);
            ASSERT_EQ(rerun.status, 0) << where << rerun.err;
            EXPECT_TRUE(storeFiles(run.path()) == after) << where;
        }
    }

    test::TempDir dir;
    fs::path base = dir.path();
    fs::path initial = dir.path() / "initial";
    std::chrono::steady_clock::duration runTime{};
};

TEST_F(KilledMidRun, ListLeavesTheOldOrTheNewListWhole) {
    killAtRandomMoments({"list", "sh", "--order", "change"}, 10);
}

TEST_F(KilledMidRun, ScreenLeavesMarksThatTheNextRunCompletes) {
    killAtRandomMoments({"screen", "sh", "--number", "2"}, 10);
}

// Saves interrupted before their rename leave a temporary beside the file; the next command
// that writes the store removes them all, whatever kind of save left them.
TEST_F(KilledMidRun, TheNextWritingCommandRemovesLeftoversOfEverySave) {
    const std::vector<std::string> leftovers = {"hfcxtbl.tbl.tmp123456", "hfxgbj_sh.idx.tmp42", "hfxgtjb.tbl.tmp7",
                                                "shname.tbl.tmp99", "shdata/600000.day.tmp5"};
    for (const auto& args :
         std::vector<std::vector<std::string>>{{"list", "sh"}, {"screen", "sh", "--number", "2"}, {"signals", "sz"}}) {
        test::TempDir run;
        fs::copy(initial, run.path(), fs::copy_options::recursive);
        for (const auto& name : leftovers) test::writeBytes(run.path() / name, test::bytesOf({1, 2, 3}));
        const auto result = cli(run.path(), args);
        ASSERT_EQ(result.status, 0) << args[0] << result.err;
        EXPECT_TRUE(temporaries(run.path()).empty()) << args[0] << ": " << temporaries(run.path()).front();
    }
}

}  // namespace
}  // namespace hf
