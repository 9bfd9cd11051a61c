/*
 * Runs backup and restore end to end through the command line on temporary data directories. A
 * restore over changed data needs --yes and then brings back the ledger as backed up; a fresh
 * directory is restored without asking. Bad arguments give status 2, and bad or refused archives
 * give status 1 with a one-line error.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "backup/backup_fixture.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

test::CliRun cli(const fs::path& appDir, std::vector<std::string> args) {
    // Every run is pointed at the given data directory by putting --appdir first.
    args.insert(args.begin(), {"--appdir", appDir.string()});
    return test::runCli(args);
}

TEST(BackupCli, RestoreAsksForYesBeforeReplacingData) {
    test::TempDir root;
    const fs::path app = root / "app";
    ASSERT_EQ(cli(app, {"ledger", "deposit", "5000", "--date", "20240102"}).status, 0);
    ASSERT_EQ(cli(app, {"backup", (root / "b.zip").string()}).status, 0);
    const std::string balanceAtBackup = cli(app, {"ledger", "show", "balance"}).out;
    ASSERT_EQ(cli(app, {"ledger", "deposit", "700", "--date", "20240103"}).status, 0);
    // Snapshot after the second deposit; the refused restore must leave it unchanged.
    const auto changed = test::contentsOf(app);

    const auto refused = cli(app, {"restore", (root / "b.zip").string()});
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find("--yes"), std::string::npos) << refused.err;
    EXPECT_EQ(test::contentsOf(app), changed);

    const auto replaced = cli(app, {"restore", (root / "b.zip").string(), "--yes"});
    EXPECT_EQ(replaced.status, 0) << replaced.err;
    EXPECT_EQ(cli(app, {"ledger", "show", "balance"}).out, balanceAtBackup);
    EXPECT_NE(balanceAtBackup.find("5000"), std::string::npos) << balanceAtBackup;

    // An empty (or freshly prepared) directory needs no confirmation.
    const auto fresh = cli(root / "fresh", {"restore", (root / "b.zip").string()});
    EXPECT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(test::contentsOf(root / "fresh"), test::contentsOf(app));
}

TEST(BackupCli, UsageAndRefusals) {
    test::TempDir root;
    // Five bytes that form no readable archive.
    test::writeBytes(root / "junk.zip", test::bytesOf({'P', 'K', 3, 4, 0}));
    const struct {
        std::vector<std::string> args;
        int status;
    } cases[] = {
        {{"backup"}, 2},
        {{"restore"}, 2},
        {{"restore", "a.zip", "--force"}, 2},
        {{"restore", (root / "junk.zip").string(), "--yes"}, 1},
        {{"restore", (root / "missing.zip").string()}, 1},
        {{"backup", (root / "app" / "inside.zip").string()}, 1},
    };
    ASSERT_EQ(cli(root / "app", {"init"}).status, 0);
    for (const auto& c : cases) {
        const auto run = cli(root / "app", c.args);
        EXPECT_EQ(run.status, c.status) << c.args[0] << ' ' << run.err;
        if (c.status == 1) {
            // A failure prints exactly one line on stderr.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        }
    }
}

}  // namespace
}  // namespace hf
