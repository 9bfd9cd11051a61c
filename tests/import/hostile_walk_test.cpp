// Folders with links back to themselves and special files in place of data: every command
// finishes at once (a watchdog kills it after ten seconds), reads each folder once and refuses
// what is not a regular file with a sentence naming it.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>

#include "import/store_fixture.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto kWatchdog = 10s;

fs::path sampleDay(const char* name) {
    return test::sharedDataDir() / "tdx-sample" / "vipdoc" / (std::string(name).substr(0, 2)) / "lday" / name;
}

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

void makeFifo(const fs::path& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path; }

// A folder that holds two links to itself, and a second way into it from its parent: it is read
// once, each other way reported once, and the import finishes.
TEST(HostileWalk, LinkLoopsAreEnteredOnceAndReportedOnce) {
    test::TempDir dir;
    const fs::path lday = dir / "vipdoc" / "sh" / "lday";
    fs::create_directories(lday);
    for (const char* f : {"sh600000.day", "sh600519.day"}) fs::copy_file(sampleDay(f), lday / f);
    fs::create_directory_symlink(".", lday / "a");
    fs::create_directory_symlink(".", lday / "b");
    fs::create_directory_symlink("lday", dir / "vipdoc" / "sh" / "zz");  // listed after lday
    const auto run = test::runCliWithin(
        {"--appdir", (dir / "app").string(), "import", (dir / "vipdoc").string(), lday.string()}, kWatchdog);
    ASSERT_FALSE(run.killed);
    EXPECT_EQ(run.status, 0) << run.err;
    for (const fs::path& second : {lday / "a", lday / "b", dir / "vipdoc" / "sh" / "zz", lday})
        EXPECT_EQ(occurrences(run.err, "跳过 " + second.string() + "：是已读过的目录"), 1u) << run.err;
    EXPECT_EQ(occurrences(run.err, "跳过 "), 4u) << run.err;
    for (const char* code : {"600000", "600519"})
        EXPECT_EQ(test::storedDates(dir / "app" / "shdata" / (std::string(code) + ".day")).size(),
                  fs::file_size(lday / ("sh" + std::string(code) + ".day")) / 32);
}

// FIFOs where data belongs, in a folder and given by name: none is opened for a wait.
TEST(HostileWalk, FifosAndDevicesAreRefusedAtOnce) {
    test::TempDir dir;
    const fs::path in = dir / "in";
    fs::create_directories(in);
    fs::copy_file(sampleDay("sh600000.day"), in / "sh600000.day");
    makeFifo(in / "sh600031.day");
    makeFifo(in / "names.csv");
    makeFifo(dir / "events.csv");
    makeFifo(dir / "names.csv");
    makeFifo(dir / "import.day");
    makeFifo(dir / "backup.zip");
    const std::string app = (dir / "app").string();
    ASSERT_EQ(test::runCli({"--appdir", app, "init"}).status, 0);
    makeFifo(dir / "app" / "hfzxg.txt");

    struct Case {
        const char* what;
        std::vector<std::string> args;
        int status;
        std::vector<fs::path> named;  // each named once with what it is
        const char* kind;
    };
    const Case cases[] = {
        {"FIFOs in an import folder", {"import", in.string()}, 0, {in / "sh600031.day", in / "names.csv"}, "命名管道"},
        {"import --names FIFO",
         {"import", (in / "sh600000.day").string(), "--names", (dir / "names.csv").string()},
         1,
         {dir / "names.csv"},
         "命名管道"},
        {"import --names /dev/zero",
         {"import", (in / "sh600000.day").string(), "--names", "/dev/zero"},
         1,
         {"/dev/zero"},
         "设备"},
        {"import-events FIFO", {"import-events", (dir / "events.csv").string()}, 1, {dir / "events.csv"}, "命名管道"},
        {"watch show with hfzxg.txt a FIFO", {"watch", "show"}, 1, {dir / "app" / "hfzxg.txt"}, "命名管道"},
        {"append FIFO", {"append", (dir / "import.day").string()}, 1, {dir / "import.day"}, "命名管道"},
        {"check FIFO", {"check", (dir / "import.day").string()}, 1, {dir / "import.day"}, "命名管道"},
        {"restore FIFO", {"restore", (dir / "backup.zip").string(), "--yes"}, 1, {dir / "backup.zip"}, "命名管道"},
    };
    // The settings file and the ledger as FIFOs, in a data directory of their own.
    const std::string other = (dir / "other").string();
    ASSERT_EQ(test::runCli({"--appdir", other, "init"}).status, 0);
    makeFifo(dir / "other" / "hfsettings.ini");
    makeFifo(dir / "other" / "hfjysjk.mdb");
    const Case inOther[] = {
        {"signal-formula with hfsettings.ini a FIFO",
         {"signal-formula"},
         1,
         {dir / "other" / "hfsettings.ini"},
         "命名管道"},
        {"ledger show with hfjysjk.mdb a FIFO",
         {"ledger", "show", "holdings"},
         1,
         {dir / "other" / "hfjysjk.mdb"},
         "命名管道"},
    };
    for (const Case& c : inOther) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--appdir", other};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = test::runCliWithin(args, kWatchdog);
        ASSERT_FALSE(run.killed);
        EXPECT_EQ(run.status, c.status) << run.err;
        EXPECT_NE(run.err.find(c.named.front().string() + " 有误：不是普通文件，是命名管道"), std::string::npos)
            << run.err;
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::string> args = {"--appdir", app};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const auto run = test::runCliWithin(args, kWatchdog);
        ASSERT_FALSE(run.killed);
        EXPECT_EQ(run.status, c.status) << run.err;
        for (const fs::path& p : c.named) {
            EXPECT_EQ(occurrences(run.err, p.string()), 1u) << run.err;
            const auto at = run.err.find(p.string());
            const std::string line = at == std::string::npos ? "" : run.err.substr(at, run.err.find('\n', at) - at);
            EXPECT_NE(line.find(std::string("不是普通文件，是") + c.kind), std::string::npos) << run.err;
        }
    }
}

}  // namespace
}  // namespace hf
