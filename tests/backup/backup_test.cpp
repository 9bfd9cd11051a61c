/*
 * Exercises backup and restore of the data directory end to end. fillAppDir builds a directory
 * with files a backup must carry and files it must leave out; backupAppDir packs it into a zip;
 * restoreAppDir and checkBackupArchive read the archive back. Results are compared as whole-tree
 * maps from test::contentsOf, so any extra, missing or changed entry fails. The ledger tests show
 * that a backup holds one committed state, or is refused as busy, when another process writes
 * through SQLite. The interruption tests count a restore's I/O steps through setIoObserver, kill a
 * child before each step, and require settleInterruptedRestore to leave either the old data or the
 * restored data.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <filesystem>
#include <map>
#include <random>

#include "backup/app_dir_backup.h"
#include "backup/app_dir_restore.h"
#include "backup/backup_fixture.h"
#include "base/io_trace.h"
#include "ledger/ledger_db.h"
#include "ledger/ledger_schema.h"
#include "support/child_process.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

// Deterministic filler: the same seed always gives the same bytes, so repeated writes compare
// equal and different seeds give different contents. Only the low byte of each 32-bit draw is
// kept.
std::vector<std::byte> randomBytes(size_t n, unsigned seed) {
    std::mt19937 rng(seed);
    std::vector<std::byte> bytes(n);
    for (auto& b : bytes) b = static_cast<std::byte>(rng() & 0xFF);
    return bytes;
}

// A data directory as the programs leave it: name tables, day files, the formula file, the
// result list, an empty day directory, the ledger; and what a backup must leave out.
void fillAppDir(const fs::path& dir) {
    // Both market directories are made, but szdata stays empty. The erase of "notes/" in
    // withoutLeftOut shows that contents maps also list directories, so an empty directory must
    // survive the round trip too.
    fs::create_directories(dir / "shdata");
    fs::create_directories(dir / "szdata");
    test::writeBytes(dir / "shname.tbl", randomBytes(16 * 3, 1));
    // A zero-length name table is still a data file and counts among the seven backed-up files.
    test::writeBytes(dir / "szname.tbl", {});
    test::writeBytes(dir / "shdata" / "600000.day", randomBytes(192 * 250, 2));
    test::writeBytes(dir / "shdata" / "600001.day", randomBytes(192 * 7, 3));
    test::writeBytes(dir / "hfxgtjb.tbl", randomBytes(743 * 2, 4));
    test::writeBytes(dir / "hfcxtbl.tbl", randomBytes(23 * 5, 5));
    // The ledger is a real SQLite file at the name the ledger code uses. Its rows let a restored
    // copy be compared byte for byte.
    test::execSql(dir / ledger::kLedgerFileName,
                  "CREATE TABLE zjglb(zj_date TEXT, zj_je REAL);"
                  "INSERT INTO zjglb VALUES('20240102', 10000.5), ('20240103', -200);");
    // Left out: temporaries of an interrupted replacement, the ledger's journal, links.
    test::writeBytes(dir / "hfcxtbl.tbl.tmp12345", randomBytes(23, 6));
    // An empty journal beside the ledger; the backup must skip it by name, not by size.
    test::writeBytes(dir / (std::string(ledger::kLedgerFileName) + "-journal"), {});
    // A link pointing out of the data directory. Following it would pack /etc, so the expected
    // maps require it to be neither archived nor restored.
    fs::create_symlink("/etc", dir / "elsewhere");
    // Beside the data: the program of a portable copy and a folder of the user's own.
    test::writeBytes(dir / "hefeng-cli", randomBytes(100, 8));
    // The executable bit makes this look like a program file, which stays out of the archive and
    // must survive a restore in place untouched.
    fs::permissions(dir / "hefeng-cli", fs::perms::owner_exec, fs::perm_options::add);
    fs::create_directories(dir / "notes");
    test::writeBytes(dir / "notes" / "plan.txt", randomBytes(10, 11));
}

// Expected contents of a restore into an empty directory: everything fillAppDir made except what
// the backup skips. The seven files left are shname.tbl, szname.tbl, the two day files,
// hfxgtjb.tbl, hfcxtbl.tbl and the ledger.
std::map<std::string, std::string> withoutLeftOut(std::map<std::string, std::string> contents) {
    contents.erase("hfcxtbl.tbl.tmp12345");
    contents.erase(std::string(ledger::kLedgerFileName) + "-journal");
    contents.erase("elsewhere");
    contents.erase("hefeng-cli");
    contents.erase("notes/");
    contents.erase("notes/plan.txt");
    return contents;
}

// Sorted names directly under dir. Comparing them to an exact list proves that no temporary
// archive or staging directory was left beside the archive or the data directory.
std::vector<fs::path> entriesOf(const fs::path& dir) {
    std::vector<fs::path> names;
    for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(Backup, RestoredIntoAnEmptyDirectoryEqualsTheOriginalFileByFile) {
    test::TempDir root;
    fillAppDir(root / "app");
    fs::create_directories(root / "out");
    // The archive goes to out/, outside the data directory, so writing it cannot change what is
    // being backed up.
    const auto summary = backupAppDir(root / "app", root / "out" / "backup.zip");
    ASSERT_TRUE(summary.ok()) << summary.error().message();
    // Seven counts only the carried files; directories and skipped entries are not counted.
    EXPECT_EQ(summary->files, 7u);
    EXPECT_EQ(entriesOf(root / "out"), std::vector<fs::path>{"backup.zip"}) << "no temporary left beside";

    fs::create_directories(root / "restored");
    auto restored = restoreAppDir(root / "restored", root / "out" / "backup.zip");
    ASSERT_TRUE(restored.ok()) << restored.error().message();
    EXPECT_EQ(restored->files, 7u);
    EXPECT_EQ(test::contentsOf(root / "restored"), withoutLeftOut(test::contentsOf(root / "app")));
    // The root must hold only the three directories the test made, so any staging directory
    // restore used has been removed again.
    EXPECT_EQ(entriesOf(root.path()), (std::vector<fs::path>{"app", "out", "restored"})) << "no restore directory left";
}

TEST(Backup, RestoreReplacesExistingDataWholeAndKeepsTheDirectoryItself) {
    test::TempDir root;
    fillAppDir(root / "app");
    ASSERT_TRUE(backupAppDir(root / "app", root / "backup.zip").ok());
    // The expected result keeps the program file, notes and the link from the live directory. Only
    // the temporary and the journal are dropped, because an in-place restore replaces the data but
    // not the user's own files.
    auto original = test::contentsOf(root / "app");
    original.erase("hfcxtbl.tbl.tmp12345");
    original.erase(std::string(ledger::kLedgerFileName) + "-journal");
    // Changed after the backup: an extra stock, a changed name table, a new ledger row.
    test::writeBytes(root / "app" / "shdata" / "600002.day", randomBytes(192, 9));
    test::writeBytes(root / "app" / "shname.tbl", randomBytes(16, 10));
    // Restoring through a link checks that the swap works on the link's target and never replaces
    // the link itself with a real directory.
    fs::create_symlink(root / "app", root / "link");

    auto restored = restoreAppDir(root / "link", root / "backup.zip");
    ASSERT_TRUE(restored.ok()) << restored.error().message();
    EXPECT_TRUE(fs::is_symlink(root / "link")) << "a link to the data directory stays a link";
    EXPECT_EQ(test::contentsOf(root / "app"), original) << "the data replaced, the program and notes kept";
    EXPECT_TRUE(restored->keptOldContent.empty());
}

TEST(Backup, ArchiveInsideTheDataDirectoryOrOfAMissingDirectoryIsRefused) {
    test::TempDir root;
    fillAppDir(root / "app");
    // The target lies inside the source directory, so the archive would end up inside its own
    // input. The call must fail without leaving even a partial file there.
    const auto inside = backupAppDir(root / "app", root / "app" / "shdata" / "b.zip");
    ASSERT_FALSE(inside.ok());
    EXPECT_FALSE(fs::exists(root / "app" / "shdata" / "b.zip"));
    // A file already at the target path must keep its bytes when the backup fails, here because
    // the source directory is missing.
    test::writeBytes(root / "old.zip", test::bytesOf({1, 2, 3}));
    ASSERT_FALSE(backupAppDir(root / "missing", root / "old.zip").ok());
    EXPECT_EQ(test::readBytes(root / "old.zip"), test::bytesOf({1, 2, 3})) << "a failed backup leaves the old file";
}

// A writer commits transactions that each keep an invariant across two tables while backups
// are taken; every backup must hold one committed state.
TEST(Backup, ALedgerWrittenDuringTheBackupStaysConsistent) {
    test::TempDir root;
    const fs::path app = root / "app";
    fs::create_directories(app);
    test::writeBytes(app / "shname.tbl", {});
    // The ledger's application_id matches the program's own, so the restore-side ledger check
    // accepts the file even though its tables are the test's own.
    const fs::path ledgerFile = app / ledger::kLedgerFileName;
    // A ledger of this program (its id), with tables of the test's own.
    test::execSql(ledgerFile, "PRAGMA application_id = " + std::to_string(ledger::schema::kApplicationId) +
                                  ";"
                                  "CREATE TABLE flows(amount REAL);"
                                  "CREATE TABLE totals(total REAL, count INTEGER); INSERT INTO totals VALUES(0, 0);");
    // The pipe carries one byte per committed transaction from the writer child to the test. This
    // lets the test wait for commits and stop the writer by closing its end.
    int committed[2];
    ASSERT_EQ(::pipe(committed), 0);
    const pid_t writer = ::fork();
    if (writer == 0) {
        ::close(committed[0]);
        ::signal(SIGPIPE, SIG_IGN);
        sqlite3* db = nullptr;
        if (sqlite3_open(ledgerFile.c_str(), &db) != SQLITE_OK) ::_exit(3);
        // A 60-second busy timeout makes the writer wait while a backup holds the database,
        // instead of failing its transaction and exiting with status 4.
        sqlite3_busy_timeout(db, 60000);
        // Consistency is the point here, not durability: commits without a flush keep it quick.
        sqlite3_exec(db, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
        for (int i = 1;; ++i) {
            // Each transaction adds one amount, for example i = 1 gives 1.25, written by
            // std::to_string as "1.250000". The i % 97 keeps amounts small so sums stay exact
            // enough for the 1e-6 check.
            const std::string amount = std::to_string(i % 97 + 0.25);
            // Each transaction keeps two invariants: the number of flows rows equals totals.count,
            // and the sum of amounts equals totals.total. A snapshot taken between the INSERT and
            // the UPDATE would break them.
            const std::string sql = "BEGIN IMMEDIATE; INSERT INTO flows VALUES(" + amount +
                                    "); UPDATE totals SET total = total + " + amount + ", count = count + 1; COMMIT;";
            if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) != SQLITE_OK) ::_exit(4);
            // The test closes the pipe when it has taken its backups: then the writer stops.
            if (::write(committed[1], "c", 1) != 1) ::_exit(0);
        }
    }
    ::close(committed[1]);
    // Four rounds; each waits for 20 further commits before backing up. The backups are therefore
    // taken while the writer is running, and round r's copy must hold at least 20 × (r + 1) rows.
    for (int round = 0; round < 4; ++round) {
        char c;
        // A read that returns anything other than 1 means the pipe reached end of file, which
        // happens only when the writer has exited.
        for (int k = 0; k < 20; ++k) ASSERT_EQ(::read(committed[0], &c, 1), 1) << "the writer stopped";
        const fs::path archive = root / ("b" + std::to_string(round) + ".zip");
        const auto summary = backupAppDir(app, archive);
        ASSERT_TRUE(summary.ok()) << summary.error().message();
        const fs::path restored = root / ("r" + std::to_string(round));
        fs::create_directories(restored);
        ASSERT_TRUE(restoreAppDir(restored, archive).ok());
        // A dump of the restored rows, shown only in the failure message when the counts disagree.
        const std::string rows = test::databaseRows(restored / ledger::kLedgerFileName);
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open_v2((restored / ledger::kLedgerFileName).c_str(), &db, SQLITE_OPEN_READONLY, nullptr),
                  SQLITE_OK);
        sqlite3_stmt* check = nullptr;
        // The query returns three columns from the single totals row: the number of flows rows,
        // the stored count, and whether the recomputed sum matches the stored total.
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "SELECT (SELECT count(*) FROM flows), count, "
                                     "abs((SELECT total(amount) FROM flows) - total) < 1e-6 FROM totals",
                                     -1, &check, nullptr),
                  SQLITE_OK);
        ASSERT_EQ(sqlite3_step(check), SQLITE_ROW);
        EXPECT_GE(sqlite3_column_int(check, 0), 20 * (round + 1));
        EXPECT_EQ(sqlite3_column_int(check, 0), sqlite3_column_int(check, 1)) << rows.substr(0, 200);
        EXPECT_EQ(sqlite3_column_int(check, 2), 1);
        sqlite3_finalize(check);
        sqlite3_close(db);
    }
    ::close(committed[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(writer, &status, 0), writer);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// A program holding the ledger for writing longer than a backup waits: the backup says so in
// the user's words (not SQLite's), and leaves no archive.
TEST(Backup, ALedgerHeldByAWriterIsNamedAsInUse) {
    test::TempDir root;
    const fs::path app = root / "app";
    fs::create_directories(app);
    test::writeBytes(app / "shname.tbl", {});
    const fs::path ledgerFile = app / ledger::kLedgerFileName;
    test::execSql(ledgerFile, "PRAGMA application_id = " + std::to_string(ledger::schema::kApplicationId) +
                                  "; CREATE TABLE flows(amount REAL);");
    sqlite3* writer = nullptr;
    ASSERT_EQ(sqlite3_open(ledgerFile.c_str(), &writer), SQLITE_OK);
    // BEGIN EXCLUSIVE with a pending insert holds the write lock for the whole backup. The backup
    // cannot get a consistent read and must give up rather than wait indefinitely.
    ASSERT_EQ(sqlite3_exec(writer, "BEGIN EXCLUSIVE; INSERT INTO flows VALUES(1.5);", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto summary = backupAppDir(app, root / "b.zip");
    // The writer is released only after the backup has returned, so the result reflects the lock
    // being held throughout.
    sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(writer);
    ASSERT_FALSE(summary.ok());
    EXPECT_EQ(summary.error().kind, Error::Kind::Busy);
    // The message must name the ledger's full path in the program's own wording, not SQLite's
    // error text.
    EXPECT_NE(summary.error().message().find("账本正被另一个程序使用（正在写入）：" + ledgerFile.string()),
              std::string::npos)
        << summary.error().message();
    EXPECT_FALSE(fs::exists(root / "b.zip"));
}

// Archives made by hand, each refused before anything is written.
enum class Entry { File, Link };
// One hand-made archive entry. The name goes in byte for byte; for a link, content is the link
// target.
struct ZipItem {
    std::string name;
    std::string content;
    Entry kind = Entry::File;
};

// Builds an archive directly with libzip, bypassing backupAppDir, so entries can carry names and
// types that backupAppDir would never write.
void writeZip(const fs::path& file, const std::vector<ZipItem>& items) {
    int error = 0;
    zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(zip, nullptr);
    for (const auto& item : items) {
        // With freep set to 0, libzip does not take ownership of the buffer. The strings in items
        // stay alive until zip_close has read them, because items outlives this function's body.
        zip_source_t* source = zip_source_buffer(zip, item.content.data(), item.content.size(), 0);
        // ZIP_FL_ENC_RAW stores the name bytes as given, so "..", leading slashes and backslashes
        // reach the archive unchanged.
        const zip_int64_t index = zip_file_add(zip, item.name.c_str(), source, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0) << item.name;
        // Stored, not compressed, so an entry's content appears verbatim in the archive file. The
        // damage case relies on this to find and flip a byte.
        zip_set_file_compression(zip, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        // Unix external attributes keep the file mode in the upper 16 bits. Setting S_IFLNK there
        // marks the entry as a symbolic link whose target is its content.
        if (item.kind == Entry::Link)
            zip_file_set_external_attributes(zip, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                             static_cast<zip_uint32_t>(S_IFLNK | 0777) << 16);
    }
    ASSERT_EQ(zip_close(zip), 0);
}

TEST(Backup, UnsafeOrDamagedArchivesAreRefusedAndTheDataStaysWhole) {
    const struct {
        const char* what;
        std::vector<ZipItem> items;
        bool damage;  // flip a byte of the stored content
        const char* reason;
        // False only for the damaged ledger: the archive itself is sound, and the refusal comes
        // from opening the unpacked ledger during restore.
        bool refusedByCheck;  // else only when the unpacked ledger is checked
    } cases[] = {
        {"parent path", {{"shname.tbl", "x"}, {"../evil", "x"}}, false, "不安全的路径", true},
        {"parent path inside", {{"shname.tbl", "x"}, {"shdata/../../evil", "x"}}, false, "不安全的路径", true},
        {"absolute path", {{"shname.tbl", "x"}, {"/tmp/evil", "x"}}, false, "不安全的路径", true},
        {"backslash path", {{"shname.tbl", "x"}, {"..\\evil", "x"}}, false, "不安全的路径", true},
        {"link", {{"shname.tbl", "x"}, {"shdata", "/etc", Entry::Link}}, false, "链接", true},
        {"not data", {{"shname.tbl", "x"}, {"notes.txt", "x"}}, false, "不属于禾丰数据", true},
        {"no name table nor ledger", {{"hfcxtbl.tbl", "x"}}, false, "没有禾丰的数据", true},
        {"damaged content", {{"shname.tbl", std::string(64, 'A')}}, true, "已损坏", true},
        {"damaged ledger",
         {{"shname.tbl", "x"}, {"hfjysjk.mdb", std::string("SQLite format 3") + '\0' + std::string(200, 'Z')}},
         false,
         "账本数据库已损坏",
         false},
    };
    // Every case gets a fresh, fully filled data directory. The restore is aimed at that live
    // directory, so a refusal must leave it exactly as before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::TempDir root;
        fillAppDir(root / "app");
        const auto before = test::contentsOf(root / "app");
        const fs::path archive = root / "bad.zip";
        writeZip(archive, c.items);
        // The first "AAAA" in the raw file lies in the stored 64-byte content. Flipping one byte
        // to 'B' keeps the archive structure valid but no longer matches the entry's stored CRC.
        if (c.damage) {
            auto bytes = test::readBytes(archive);
            const auto at = std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()).find("AAAA");
            ASSERT_NE(at, std::string::npos);
            bytes[at] = std::byte{'B'};
            test::writeBytes(archive, bytes);
        }
        EXPECT_EQ(checkBackupArchive(archive).ok(), !c.refusedByCheck);
        // The restore targets the live, filled data directory, so a refusal after any partial work
        // would show up as changed contents.
        const auto restored = restoreAppDir(root / "app", archive);
        ASSERT_FALSE(restored.ok());
        EXPECT_NE(restored.error().message().find(c.reason), std::string::npos) << restored.error().message();
        EXPECT_EQ(test::contentsOf(root / "app"), before);
        EXPECT_EQ(entriesOf(root.path()), (std::vector<fs::path>{"app", "bad.zip"}));
        // A traversal or absolute name must not have created a file outside the data directory,
        // whether the restore honoured the path or stripped it.
        EXPECT_FALSE(fs::exists(root / "evil") || fs::exists("/tmp/evil"));
    }
    test::TempDir root;
    // Random bytes with no zip structure at all must be refused by the archive check itself.
    test::writeBytes(root / "junk.zip", randomBytes(300, 7));
    const auto junk = checkBackupArchive(root / "junk.zip");
    ASSERT_FALSE(junk.ok());
    EXPECT_NE(junk.error().message().find("不是完好的 zip 档案"), std::string::npos) << junk.error().message();
}

// A restore whose ledger is another program's SQLite file is refused before the swap: every
// ledger command would refuse afterwards.
TEST(Backup, AnArchiveWithAForeignLedgerIsRefused) {
    test::TempDir root;
    fillAppDir(root / "app");
    const auto before = test::contentsOf(root / "app");
    // A valid SQLite database, but with application_id 1234 and a table the ledger code does not
    // know. The restore must check the id, not just that the file opens as SQLite.
    test::execSql(root / "foreign.db", "PRAGMA application_id = 1234; CREATE TABLE notes(x TEXT);");
    const auto bytes = test::readBytes(root / "foreign.db");
    writeZip(
        root / "foreign.zip",
        {{"shname.tbl", "x"}, {"hfjysjk.mdb", std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size())}});
    const auto restored = restoreAppDir(root / "app", root / "foreign.zip");
    ASSERT_FALSE(restored.ok());
    EXPECT_NE(restored.error().message().find("不是禾丰的账务数据库"), std::string::npos) << restored.error().message();
    EXPECT_EQ(test::contentsOf(root / "app"), before);
    // The foreign source database and archive remain, but no staging directory may be left beside
    // them.
    EXPECT_EQ(entriesOf(root.path()), (std::vector<fs::path>{"app", "foreign.db", "foreign.zip"}));
}

// A restore stopped before each of its steps (a kill, a power cut), then the next command's
// settling: the data directory holds the old data or the restored data, whole, the user's own
// files beside it, nothing is left beside the data directory, and only the first settling
// has anything to say.
void restoreInterruptedAtEveryStep(bool exchange) {
    // Chooses between a one-step directory exchange and two renames for the swap.
    setDirectoryExchangeForTesting(exchange);
    // The guard puts the exchange setting back on every exit path, including an ASSERT's early
    // return, so later tests see the default.
    struct Reset {
        ~Reset() { setDirectoryExchangeForTesting(true); }
    } reset;
    test::TempDir root;
    fillAppDir(root / "app");
    ASSERT_TRUE(backupAppDir(root / "app", root / "backup.zip").ok());
    // Changed after the backup; and without what any restore drops (temporaries, journal).
    test::writeBytes(root / "app" / "shdata" / "600002.day", randomBytes(192, 9));
    test::writeBytes(root / "app" / "shname.tbl", randomBytes(16, 10));
    // The temporary and the journal are removed up front, because any completed restore drops
    // them. Without this, "before" could never equal a settled result that kept the old data.
    fs::remove(root / "app" / "hfcxtbl.tbl.tmp12345");
    fs::remove(root / "app" / (std::string(ledger::kLedgerFileName) + "-journal"));
    const auto before = test::contentsOf(root / "app");
    // Each copy of the data directory lives in its own parent. copy_symlinks keeps "elsewhere" a
    // link instead of copying /etc.
    const auto copyOfApp = [&](const fs::path& to) {
        fs::create_directories(to);
        fs::copy(root / "app", to / "app", fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    };

    int steps = 0;
    std::map<std::string, std::string> after;
    {
        copyOfApp(root / "whole");
        // A full, uninterrupted restore is run only to count its I/O steps and to record the
        // contents it produces.
        setIoObserver([&](IoStep, const fs::path&, const fs::path&) { ++steps; });
        const auto restored = restoreAppDir(root / "whole" / "app", root / "backup.zip");
        setIoObserver({});
        ASSERT_TRUE(restored.ok()) << restored.error().message();
        after = test::contentsOf(root / "whole" / "app");
        // The restored contents must differ from the changed ones; otherwise old-or-new could
        // never be told apart.
        ASSERT_NE(after, before);
        EXPECT_EQ(after.count("notes/plan.txt"), 1u);
    }
    // More than ten steps guards against an observer that is never called, which would make the
    // loop below test almost nothing.
    ASSERT_GT(steps, 10);
    for (int k = 1; k <= steps; ++k) {
        SCOPED_TRACE("stopped before step " + std::to_string(k));
        const fs::path place = root / ("k" + std::to_string(k));
        copyOfApp(place);
        // The child kills itself with SIGKILL at its k-th observed step, so no destructor or
        // cleanup runs. This stands in for a crash or power cut at that point.
        const int status = test::waitStatusOfChild([&] {
            int step = 0;
            setIoObserver([&](IoStep, const fs::path&, const fs::path&) {
                if (++step == k) ::raise(SIGKILL);
            });
            (void)restoreAppDir(place / "app", root / "backup.zip");
            return 0;
        });
        ASSERT_TRUE(test::killedBySigkill(status));
        // The parent settles after the kill, as the next command would. The result must be one of
        // the two whole states, with the user's notes kept, since both maps contain them.
        const auto settled = settleInterruptedRestore(place / "app");
        ASSERT_TRUE(settled.ok()) << settled.error().message();
        const auto contents = test::contentsOf(place / "app");
        EXPECT_TRUE(contents == before || contents == after);
        EXPECT_EQ(entriesOf(place), (std::vector<fs::path>{"app"}));
        // Settling again must find nothing left to do and report nothing, so a message shows only
        // once.
        const auto again = settleInterruptedRestore(place / "app");
        ASSERT_TRUE(again.ok());
        EXPECT_FALSE(again->has_value()) << "said once";
        fs::remove_all(place);
    }
}

TEST(Backup, RestoreInterruptedAtEveryStepIsFinishedOrUndone) { restoreInterruptedAtEveryStep(true); }

// Where the file system cannot exchange two directories in one step, the swap is two renames
// and the data directory's name is free between them: a stop there is undone all the same.
TEST(Backup, RestoreWithoutExchangeInterruptedAtEveryStepIsFinishedOrUndone) { restoreInterruptedAtEveryStep(false); }

// The command after such a stop has made the data directory again (empty) and locked it before
// it settles: the old content still comes back.
TEST(Backup, OldContentMovedAsideComesBackIntoARemadeDataDirectory) {
    test::TempDir root;
    fillAppDir(root / "app");
    const auto before = test::contentsOf(root / "app");
    // A staging directory named after the data directory and marked with kRestoreMarkName, holding
    // content that must not win.
    const fs::path fresh = root / ".app.restoreAbc123";
    fs::create_directories(fresh);
    test::writeBytes(fresh / kRestoreMarkName, {});
    test::writeBytes(fresh / "shname.tbl", randomBytes(64, 3));
    // The old data is moved aside under the staging name with "-old", and an empty data directory
    // is made in its place. This is the state a stop between the two renames can leave.
    fs::rename(root / "app", root / ".app.restoreAbc123-old");
    fs::create_directories(root / "app");
    // The lock is held by this same process, as by the command that remade the directory. Settling
    // must still move the old content back under that lock.
    auto lock = WriterLock::acquire(root / "app");
    ASSERT_TRUE(lock.ok());
    const auto settled = settleInterruptedRestore(root / "app");
    ASSERT_TRUE(settled.ok()) << settled.error().message();
    ASSERT_TRUE(settled->has_value());
    EXPECT_NE((*settled)->find("数据目录是恢复前的数据"), std::string::npos) << **settled;
    EXPECT_EQ(test::contentsOf(root / "app"), before);
    // Both the staging directory and the moved-aside directory must be gone afterwards.
    EXPECT_EQ(entriesOf(root.path()), (std::vector<fs::path>{"app"}));
}

// The Beijing market's files travel with the others: its name table, day files, events file
// and screening indexes come back byte for byte.
TEST(Backup, BeijingFilesRoundTrip) {
    test::TempDir root;
    fillAppDir(root / "app");
    fs::create_directories(root / "app" / "bjdata");
    test::writeBytes(root / "app" / "bjname.tbl", randomBytes(16 * 2, 21));
    test::writeBytes(root / "app" / "bjdata" / "430047.day", randomBytes(192 * 40, 22));
    test::writeBytes(root / "app" / "bjdata" / "920001.day", randomBytes(192 * 3, 23));
    test::writeBytes(root / "app" / "bjcqcx.csv", randomBytes(80, 24));
    test::writeBytes(root / "app" / "hfxgbj_bj.idx", randomBytes(64, 25));
    test::writeBytes(root / "app" / "hfxgzy_bj.idx", randomBytes(64, 26));
    fs::create_directories(root / "out");
    const auto summary = backupAppDir(root / "app", root / "out" / "backup.zip");
    ASSERT_TRUE(summary.ok()) << summary.error().message();
    // The six Beijing additions are bjname.tbl, two day files, the events CSV and two index files,
    // on top of the original seven.
    EXPECT_EQ(summary->files, 7u + 6u);
    fs::create_directories(root / "restored");
    auto restored = restoreAppDir(root / "restored", root / "out" / "backup.zip");
    ASSERT_TRUE(restored.ok()) << restored.error().message();
    const auto contents = test::contentsOf(root / "restored");
    EXPECT_EQ(contents, withoutLeftOut(test::contentsOf(root / "app")));
    EXPECT_EQ(contents.count("bjdata/430047.day"), 1u);
    EXPECT_EQ(contents.count("bjname.tbl"), 1u);
}

}  // namespace
}  // namespace hf
