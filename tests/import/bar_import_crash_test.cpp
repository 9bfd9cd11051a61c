// An import of daily bars killed at any point leaves every day file whole and in date order,
// and running the same import again gives the store of an uninterrupted import.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>

#include "import/bar_import.h"
#include "import/store_fixture.h"
#include "store/startup.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
using Tree = std::map<std::string, std::vector<std::byte>>;

// Snapshots every regular file under the store, keyed by its path relative to the store root. Any
// path containing ".tmp" is skipped, so temporaries left by a killed import cannot make two stores
// compare unequal.
Tree storeFiles(const fs::path& app) {
    Tree tree;
    for (const auto& e : fs::recursive_directory_iterator(app)) {
        const std::string rel = fs::relative(e.path(), app).string();
        if (e.is_regular_file() && rel.find(".tmp") == std::string::npos) tree[rel] = test::readBytes(e.path());
    }
    return tree;
}

// Every import in this test runs with flush turned off, whatever the caller set in options.
BarImportOutcome importQuietly(const fs::path& app, const fs::path& source, BarImportOptions options = {}) {
    options.flush = false;
    return importBars(app, {source}, options);
}

// A store holding the middle of every history of the sample; the import brings the earlier
// days (whole rewrites) and the later days (appends) of every stock, and names.
class InterruptedImport : public ::testing::Test {
protected:
    void SetUp() override {
        const fs::path sample = test::sharedDataDir() / "tdx-sample";
        fs::copy(sample, source, fs::copy_options::recursive);
        // The sample is read-only; the copy must be removable with the temporary directory.
        fs::permissions(source, fs::perms::owner_write, fs::perm_options::add);
        for (const auto& e : fs::recursive_directory_iterator(source))
            fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
        fs::create_directories(middle / "vipdoc");
        for (const char* m : {"sh", "sz"}) {
            fs::create_directories(middle / "vipdoc" / m / "lday");
            for (const auto& e : fs::directory_iterator(source / "vipdoc" / m / "lday")) {
                auto bytes = test::readBytes(e.path());
                // n counts whole 32-byte records, and part keeps records n/3 up to (but not
                // including) 2n/3. For example, n = 90 keeps records 30 to 59, which is bytes 960
                // to 1919.
                const std::size_t n = bytes.size() / 32;
                std::vector<std::byte> part(bytes.begin() + static_cast<long>(n / 3 * 32),
                                            bytes.begin() + static_cast<long>(n * 2 / 3 * 32));
                test::writeBytes(middle / "vipdoc" / m / "lday" / e.path().filename(), part);
            }
        }
        // The order matters. initial holds the middle third of each history. expected is a copy of
        // initial with the whole sample imported on top. after is that result, the store every
        // interrupted run must reach once it has been rerun.
        ASSERT_TRUE(prepareStore(initial).empty());
        ASSERT_FALSE(importQuietly(initial, middle / "vipdoc").error);
        test::copyTree(initial, expected);
        ASSERT_FALSE(importQuietly(expected, source).error);
        after = storeFiles(expected);
    }

    void expectWholeThenRerun(const fs::path& app, const std::string& where) {
        for (const auto& [name, bytes] : storeFiles(app)) {
            // Only day files are checked. adjacent_find with greater_equal stops at the first pair
            // whose earlier date is not below the later one, so a duplicate or backwards date
            // fails.
            if (!name.ends_with(".day")) continue;
            const auto dates = test::storedDates(app / name);
            EXPECT_TRUE(std::adjacent_find(dates.begin(), dates.end(), std::greater_equal<>()) == dates.end())
                << where << name;
        }
        ASSERT_FALSE(importQuietly(app, source).error) << where;
        EXPECT_TRUE(storeFiles(app) == after) << where;
    }

    test::TempDir base;
    fs::path source = base.path() / "sample";
    fs::path middle = base.path() / "middle";
    fs::path initial = base.path() / "initial";
    fs::path expected = base.path() / "expected";
    Tree after;
};

TEST_F(InterruptedImport, ChildKilledAfterKFiles) {
    // Each k gets its own fresh copy of initial. The progress callback kills the child with
    // SIGKILL once k files are done. If the count never reaches k, the child returns 0 and the
    // SIGKILL check below fails.
    for (std::int64_t k : {1, 2, 17, 39}) {
        test::TempDir run;
        test::copyTree(initial, run.path());
        const int status = test::waitStatusOfChild([&] {
            BarImportOptions options;
            options.progress = [k](std::int64_t done, std::int64_t) {
                if (done == k) ::raise(SIGKILL);
            };
            (void)importQuietly(run.path(), source, options);
            return 0;
        });
        ASSERT_TRUE(test::killedBySigkill(status));
        expectWholeThenRerun(run.path(), "killed after " + std::to_string(k) + ": ");
    }
}

TEST_F(InterruptedImport, ChildKilledAtRandomMoments) {
    // The fixed seed makes the six kill delays, each between 0 and 30000 microseconds, the same on
    // every run.
    std::mt19937 rng(5);
    for (int attempt = 0; attempt < 6; ++attempt) {
        test::TempDir run;
        test::copyTree(initial, run.path());
        const int status = test::waitStatusOfChild(
            [&] {
                (void)importQuietly(run.path(), source);
                return 0;
            },
            std::chrono::microseconds(std::uniform_int_distribution<int>(0, 30000)(rng)));
        // The import may finish before the delay runs out, so any status other than -1 is
        // accepted. Either way the store must pass the same checks.
        ASSERT_NE(status, -1);
        expectWholeThenRerun(run.path(), "random kill " + std::to_string(attempt) + ": ");
    }
}

}  // namespace
}  // namespace hf
