// Source files that once crashed the import: each ends in exit 1 with one Chinese sentence that
// names the file, and nothing is stored or left behind.
#include <gtest/gtest.h>

#include <filesystem>

#include "import/store_fixture.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

fs::path hostile(const char* name) { return test::sharedDataDir() / "hostile" / name; }
fs::path sampleDay() { return test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600000.day"; }

std::size_t occurrences(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Everything in dir whose name begins with stem: the output and any temporary of it.
std::vector<std::string> filesNamed(const fs::path& dir, const std::string& stem) {
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().starts_with(stem)) found.push_back(e.path().filename().string());
    return found;
}

struct Case {
    const char* what;
    std::vector<std::string> args;  // "IN" stands for the folder holding the fixture, "APP" for the store
    const char* fixture;            // copied into IN
    const char* reason;
};

TEST(HostileSources, CrashFilesEndInOneSentenceNamingTheFile) {
    const Case cases[] = {
        {"name list given with --names",
         {"import", sampleDay().string(), "--names", "IN/n.csv"},
         "long-header-names.csv",
         "有误：第 1 行过长"},
        {"name list in the folder", {"import", "IN"}, "long-header-names.csv", "：第 1 行过长"},
        {"bar table in the folder", {"import", "IN"}, "long-header-bars.csv", "：第 1 行过长"},
        {"convert of the folder", {"convert", "IN", "--out", "OUT/x.day"}, "long-header-bars.csv", "第 1 行过长"},
        {"convert with --names",
         {"convert", sampleDay().string(), "--out", "OUT/x.day", "--names", "IN/n.csv"},
         "long-header-names.csv",
         "有误：第 1 行过长"},
        {"export titled 日线 only",
         {"import", "IN/n.csv"},
         "title-starts-with-daily.txt",
         "：标题和文件名都没有股票代码"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir dir;
        fs::create_directories(dir / "in");
        fs::create_directories(dir / "out");
        const fs::path fixture = dir / "in" / "n.csv";
        fs::copy_file(hostile(c.fixture), fixture);
        std::vector<std::string> args = {"--appdir", (dir / "app").string()};
        for (std::string a : c.args) {
            if (a.starts_with("IN")) a = (dir / "in").string() + a.substr(2);
            if (a.starts_with("OUT")) a = (dir / "out").string() + a.substr(3);
            args.push_back(a);
        }
        const auto run = test::runCli(args);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
        EXPECT_NE(run.err.find(fixture.string()), std::string::npos) << run.err;
        // A skip line names the file once: "跳过 X：reason".
        for (std::size_t at = run.err.find("跳过 "); at != std::string::npos; at = run.err.find("跳过 ", at + 1))
            EXPECT_EQ(occurrences(run.err.substr(at, run.err.find('\n', at) - at), fixture.string()), 1u) << run.err;
        EXPECT_TRUE(filesNamed(dir / "out", "x.day").empty());
        EXPECT_TRUE(!fs::exists(dir / "app" / "shdata") || test::treeFiles(dir / "app" / "shdata").empty());
    }
}

// Without code and name in the title, the file's name gives the stock.
TEST(HostileSources, ExportTitledDailyOnlyTakesTheCodeFromItsName) {
    test::TempDir dir;
    fs::copy_file(hostile("title-starts-with-daily.txt"), dir / "SH#600000.txt");
    const auto run = test::runCli({"--appdir", (dir / "app").string(), "import", (dir / "SH#600000.txt").string()});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(test::storedDates(dir / "app" / "shdata" / "600000.day"), std::vector<std::int32_t>{20240102});
}

}  // namespace
}  // namespace hf
