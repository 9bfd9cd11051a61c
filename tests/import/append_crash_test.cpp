// An append stopped at any point leaves every store file in its old or its new state, and
// running the same append again gives the files of an uninterrupted append.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>

#include "base/gbk.h"
#include "base/le.h"
#include "import/append.h"
#include "import/demo_import.h"
#include "import/store_fixture.h"
#include "store/startup.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

using Tree = std::map<std::string, std::vector<std::byte>>;

// Files of the store (the import file and leftovers of interrupted writes aside).
Tree storeFiles(const fs::path& app) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(app)) {
        if (!e.is_regular_file()) continue;
        const std::string rel = fs::relative(e.path(), app).string();
        if (rel.find(".tmp") != std::string::npos) continue;
        tree[rel] = test::readBytes(e.path());
    }
    return tree;
}

// A store holding part of a history, and an import that adds later days to every stock,
// earlier missing days to some (their files are rewritten), new stocks and renames.
// Run with the import held whole, and grouped by stock through runs as an import larger than
// the memory budget is; and in date order through runs, as a history file comes, so that the
// new stocks' days go straight into their new files.
struct Variant {
    std::size_t memoryBudget;
    bool dateOrder;
    const char* name;
};

class Interrupted : public ::testing::TestWithParam<Variant> {
protected:
    void SetUp() override {
        DemoImportOptions o;
        o.stocks = 24;
        o.days = 60;
        auto all = makeDemoImport(o);
        const auto days = tradingDays(o.start, o.days);
        std::vector<ImportRecord> stored, incoming;
        for (const auto& r : all) {
            const auto d = r.day().Date;
            const auto dayIndex = std::find(days.begin(), days.end(), d) - days.begin();
            const std::string code(r.codeBytes());
            const bool newStock = code == "600015" || code == "002015";
            const bool gap = (code.back() - '0') % 2 == 0 && (dayIndex == 5 || dayIndex == 17);
            if (dayIndex < 40 && !newStock && !gap) stored.push_back(r);
            incoming.push_back(r);
        }
        for (int i = 0; i < 6; ++i) {
            ImportRecord renamed = incoming[static_cast<std::size_t>(i * 26 + 2)];
            renamed.setNameBytes(utf8ToGbk("改名股份"));
            incoming.push_back(renamed);
        }
        std::mt19937 rng(7);
        if (GetParam().dateOrder)
            std::stable_sort(incoming.begin(), incoming.end(),
                             [](const ImportRecord& a, const ImportRecord& b) { return a.day().Date < b.day().Date; });
        else
            std::shuffle(incoming.begin(), incoming.end(), rng);
        ASSERT_TRUE(prepareStore(initial).empty());
        ASSERT_TRUE(writeImportFile(base.path() / "stored.day", stored).ok());
        ASSERT_FALSE(test::append(initial, base.path() / "stored.day").error);
        importPath = base.path() / "incoming.day";
        ASSERT_TRUE(writeImportFile(importPath, incoming).ok());

        test::copyTree(initial, expected);
        const auto outcome = test::append(expected, importPath);
        ASSERT_FALSE(outcome.error);
        filesWritten = outcome.summary.filesWritten;
        ASSERT_GT(filesWritten, 20);
        before = storeFiles(initial);
        after = storeFiles(expected);
        // Both kinds of day file write take place.
        int rewritten = 0;
        for (const auto& [name, bytes] : after)
            if (before.count(name) && !std::equal(before[name].begin(), before[name].end(), bytes.begin())) ++rewritten;
        ASSERT_GT(rewritten, 3);
    }

    // Every day file whole and in date order, every file old or new; then a rerun completes.
    void expectOldOrNewThenRerun(const fs::path& app, const std::string& where) {
        const Tree now = storeFiles(app);
        for (const auto& [name, bytes] : now) {
            const auto old = before.find(name);
            const std::vector<std::byte> none;
            const auto& oldBytes = old != before.end() ? old->second : none;
            const auto& newBytes = after.at(name);
            const bool isOld = old != before.end() && oldBytes == bytes;
            const bool isNew = newBytes == bytes;
            // Days written at the end of a day file (a new file is an empty one) may have
            // reached it in part: the old content followed by the start of the new days.
            const auto startsWith = [](const std::vector<std::byte>& whole, const std::vector<std::byte>& part) {
                return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
            };
            const bool partlyAppended = name.ends_with(".day") && bytes.size() >= oldBytes.size() &&
                                        startsWith(newBytes, oldBytes) && startsWith(newBytes, bytes);
            EXPECT_TRUE(isOld || isNew || partlyAppended) << where << name;
            if (name.ends_with(".day")) {
                const auto dates = test::storedDates(app / name);
                EXPECT_TRUE(std::adjacent_find(dates.begin(), dates.end(), std::greater_equal<>()) == dates.end())
                    << where << name;
            }
        }
        for (const auto& [name, bytes] : before) EXPECT_TRUE(now.count(name)) << where << name;
        const auto rerun = test::append(app, importPath, options());
        ASSERT_FALSE(rerun.error) << where;
        EXPECT_TRUE(storeFiles(app) == after) << where;
        for (const auto& e : fs::recursive_directory_iterator(app))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << where << e.path();
    }

    AppendOptions options() const {
        AppendOptions o;
        o.memoryBudget = GetParam().memoryBudget;
        return o;
    }

    test::TempDir base;
    fs::path initial = base.path() / "initial";
    fs::path expected = base.path() / "expected";
    fs::path importPath;
    std::int64_t filesWritten = 0;
    Tree before, after;
};

TEST_P(Interrupted, FailureInjectedAfterKFiles) {
    for (std::int64_t k : {std::int64_t{1}, std::int64_t{2}, std::int64_t{3}, filesWritten / 2, filesWritten - 1}) {
        test::TempDir run;
        test::copyTree(initial, run.path());
        AppendOptions stopping = options();
        stopping.afterFileWritten = [k](std::int64_t n) { return n < k; };
        const auto outcome = test::append(run.path(), importPath, stopping);
        ASSERT_TRUE(outcome.error);
        EXPECT_EQ(outcome.summary.filesWritten, k);
        expectOldOrNewThenRerun(run.path(), "stopped after " + std::to_string(k) + ": ");
    }
}

TEST_P(Interrupted, ChildKilledAfterKFiles) {
    for (std::int64_t k : {std::int64_t{1}, std::int64_t{4}, filesWritten / 3, filesWritten - 2}) {
        test::TempDir run;
        test::copyTree(initial, run.path());
        const int status = test::waitStatusOfChild([&] {
            AppendOptions killing = options();
            killing.afterFileWritten = [k](std::int64_t n) {
                if (n == k) ::raise(SIGKILL);
                return true;
            };
            (void)test::append(run.path(), importPath, killing);
            return 0;
        });
        ASSERT_TRUE(test::killedBySigkill(status));
        expectOldOrNewThenRerun(run.path(), "killed after " + std::to_string(k) + ": ");
    }
}

TEST_P(Interrupted, ChildKilledAtRandomMoments) {
    std::mt19937 rng(11);
    for (int attempt = 0; attempt < 8; ++attempt) {
        test::TempDir run;
        test::copyTree(initial, run.path());
        const int status = test::waitStatusOfChild(
            [&] {
                (void)test::append(run.path(), importPath, options());
                return 0;
            },
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 6000)(rng)));
        ASSERT_NE(status, -1);
        expectOldOrNewThenRerun(run.path(), "random kill " + std::to_string(attempt) + ": ");
    }
}

// A file size limit makes writes fail part way, as a full disk does: the append stops with an
// error naming the file, the file keeps its old content, and nothing stored is lost.
TEST_P(Interrupted, WriteErrorKeepsTheFileAndStops) {
    for (const rlim_t limit : {rlim_t{100}, rlim_t{192 * 45}, rlim_t{192 * 60 - 1}}) {
        test::TempDir run;
        test::copyTree(initial, run.path());
        int pipeFds[2];
        ASSERT_EQ(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
            const auto outcome = test::append(run.path(), importPath, options());
            const std::string message = outcome.error ? outcome.error->message() : std::string();
            (void)!::write(pipeFds[1], message.data(), message.size());
            ::_exit(outcome.error ? 1 : 0);
        }
        ::close(pipeFds[1]);
        std::string message;
        char buf[512];
        for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;)
            message.append(buf, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 1) << limit;
        EXPECT_NE(message.find("无法"), std::string::npos) << message;
        expectOldOrNewThenRerun(run.path(), "size limit " + std::to_string(limit) + ": ");
    }
}

// Address space of this process now, in bytes.
std::size_t addressSpaceInUse() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    unsigned long pages = 0;
    if (f) {
        if (std::fscanf(f, "%lu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
}

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HEFENG_ADDRESS_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define HEFENG_ADDRESS_SANITIZER 1
#endif

// An import of 25 MB with the address space limited to 12 MB more than the process holds: the
// import held whole cannot be had and the append says so; grouped by stock through runs under a
// budget of 2 MB it completes with the files of an unlimited append.
TEST(AppendMemory, ImportLargerThanTheAddressSpaceLeftGoesThroughRuns) {
#ifdef HEFENG_ADDRESS_SANITIZER
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    test::TempDir base;
    const fs::path initial = base.path() / "initial", expected = base.path() / "expected";
    ASSERT_TRUE(prepareStore(initial).empty());
    DemoImportOptions o;
    o.stocks = 300;
    o.days = 400;
    const fs::path importPath = base.path() / "big.day";
    ASSERT_TRUE(writeImportFile(importPath, makeDemoImport(o)).ok());
    ASSERT_GT(fs::file_size(importPath), std::uintmax_t{24} << 20);
    test::copyTree(initial, expected);
    ASSERT_FALSE(test::append(expected, importPath).error);

    // Exit status of a child appending under the limit: 0 done, 2 out of memory, 1 other error.
    auto appendLimited = [&](const fs::path& app, std::size_t budget) {
        const pid_t child = ::fork();
        if (child == 0) {
            const rlim_t limit = addressSpaceInUse() + (std::size_t{12} << 20);
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_AS, &rl);
            AppendOptions options;
            options.memoryBudget = budget;
            const auto outcome = test::append(app, importPath, options);
            ::_exit(!outcome.error ? 0 : outcome.error->message().find("内存不足") != std::string::npos ? 2 : 1);
        }
        int status = 0;
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    test::TempDir held, streamed;
    test::copyTree(initial, held.path());
    test::copyTree(initial, streamed.path());
    EXPECT_EQ(appendLimited(held.path(), AppendOptions{}.memoryBudget), 2);
    EXPECT_TRUE(storeFiles(held.path()) == storeFiles(initial));
    ASSERT_EQ(appendLimited(streamed.path(), std::size_t{2} << 20), 0);
    EXPECT_TRUE(storeFiles(streamed.path()) == storeFiles(expected));
    for (const auto& e : fs::directory_iterator(streamed.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp"), std::string::npos) << e.path();
}

INSTANTIATE_TEST_SUITE_P(HeldOrThroughRuns, Interrupted,
                         ::testing::Values(Variant{AppendOptions{}.memoryBudget, false, "Held"},
                                           Variant{std::size_t{64} << 10, false, "ThroughRuns"},
                                           Variant{std::size_t{16} << 10, true, "InDateOrderPlaced"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace hf
