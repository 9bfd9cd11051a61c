#include "ledger/ledger_db.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "ledger/cash_entry.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_fixture.h"
#include "ledger/ledger_rows.h"
#include "ledger/trade_entry.h"
#include "support/temp_dir.h"

namespace hf::ledger {
namespace {

std::unique_ptr<LedgerDb> openDb(const std::filesystem::path& dir) {
    auto db = LedgerDb::open(dir);
    EXPECT_TRUE(db.ok()) << (db.ok() ? "" : errorText(db.error()));
    return db.ok() ? std::move(*db) : nullptr;
}

TEST(LedgerDb, MissingFileIsCreatedWithTheFiveTables) {
    test::TempDir dir;
    auto db = openDb(dir.path());
    ASSERT_TRUE(db);
    EXPECT_TRUE(std::filesystem::exists(dir / "hfjysjk.mdb"));
    for (const auto& t : ledgerTables()) {
        EXPECT_TRUE(db->hasTable(t.name)) << t.name;
        auto rows = readTableRows(*db, t);
        ASSERT_TRUE(rows.ok()) << t.name;
        EXPECT_TRUE(rows->empty()) << t.name;
    }
    // The columns as stored in the file, in order.
    auto cols = db->query("SELECT 0, name FROM pragma_table_info('gpclb')", {});
    ASSERT_TRUE(cols.ok());
    std::vector<std::string> names;
    for (const auto& r : *cols) names.push_back(textOf(r.values[0]));
    EXPECT_EQ(names,
              (std::vector<std::string>{"gp_bh", "gp_mc", "gp_zmsl", "gp_pjjg", "gp_cbze", "gp_cpj", "gp_sjj",
                                        "gp_jxjg", "gp_hljg", "gp_gjj", "gp_lcbs", "gp_cbps", "gp_date", "gp_sqh"}));
}

TEST(LedgerDb, ForeignFilesAreRefusedAndLeftUntouched) {
    struct Case {
        const char* what;
        std::string head;
        const char* mentions;
    };
    std::string jet(64, '\0');
    jet.replace(4, 15, "Standard Jet DB");
    std::string ace(64, '\0');
    ace.replace(4, 15, "Standard ACE DB");
    const Case cases[] = {{"jet", jet, "Access"}, {"ace", ace, "Access"}, {"text", "hello, this is text", "不是"}};
    for (const auto& c : cases) {
        test::TempDir dir;
        std::vector<std::byte> bytes;
        for (char ch : c.head) bytes.push_back(static_cast<std::byte>(ch));
        test::writeBytes(dir / "hfjysjk.mdb", bytes);
        auto db = LedgerDb::open(dir.path());
        ASSERT_FALSE(db.ok()) << c.what;
        EXPECT_NE(errorText(db.error()).find("hfjysjk.mdb"), std::string::npos) << errorText(db.error());
        EXPECT_NE(errorText(db.error()).find(c.mentions), std::string::npos) << errorText(db.error());
        EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), bytes) << c.what;
        EXPECT_FALSE(std::filesystem::exists(dir / "hfjysjk.mdb-journal"));
    }
}

// A FIFO where the ledger should be is refused at once, by the reading and the writing open: a
// read of it would wait for a writer that never comes.
TEST(LedgerDb, FifoIsRefusedWithoutWaiting) {
    test::TempDir dir;
    ASSERT_EQ(::mkfifo((dir / "hfjysjk.mdb").c_str(), 0600), 0);
    for (const bool readOnly : {true, false}) {
        auto db = readOnly ? LedgerDb::openReadOnly(dir.path()) : LedgerDb::open(dir.path());
        ASSERT_FALSE(db.ok());
        EXPECT_NE(errorText(db.error()).find("不是普通文件，是命名管道"), std::string::npos) << errorText(db.error());
    }
    EXPECT_TRUE(std::filesystem::is_fifo(dir / "hfjysjk.mdb"));
}

TEST(LedgerDb, MissingTableIsAddedOthersKept) {
    test::TempDir dir;
    {
        auto db = openDb(dir.path());
        ASSERT_TRUE(
            db->execute("INSERT INTO jyzjb (jy_ye, jy_date) VALUES (?1, ?2)", {500.0, std::string("20240101")}));
        ASSERT_TRUE(db->execute("DROP TABLE hfzjfx", {}));
    }
    auto db = openDb(dir.path());
    EXPECT_TRUE(db->hasTable("hfzjfx"));
    EXPECT_TRUE(readFundDays(*db).ok());
    EXPECT_EQ(test::tableRows(*db, "jyzjb"), (std::vector<std::vector<std::string>>{{"500", "20240101"}}));
}

TEST(LedgerDb, ValuesAreBoundNeverSpliced) {
    test::TempDir dir;
    auto db = openDb(dir.path());
    const std::string nasty = "x'); DROP TABLE zjglb; --";
    ASSERT_TRUE(insertRow(*db, movementsTable(), {{schema::movements::kDate, nasty}}));
    EXPECT_EQ(test::columnOf(*db, "zjglb", "zj_date"), std::vector<std::string>{nasty});
    // A column name is never taken from outside: one the column table lacks is refused unbuilt.
    EXPECT_FALSE(insertRow(*db, movementsTable(), {{"zj_date) VALUES (1); DROP TABLE gpclb; --", 1.0}}));
    EXPECT_TRUE(db->hasTable("gpclb"));
    EXPECT_EQ(test::tableRows(*db, "zjglb").size(), 1u);
}

TEST(LedgerDb, TransactionRollsBackUnlessCommitted) {
    test::TempDir dir;
    auto db = openDb(dir.path());
    {
        Transaction tx(*db);
        ASSERT_TRUE(insertRow(*db, accountTable(), {{schema::account::kBalance, 10.0}}));
        EXPECT_EQ(test::tableRows(*db, "jyzjb").size(), 1u);
    }
    EXPECT_TRUE(test::tableRows(*db, "jyzjb").empty());
    {
        Transaction tx(*db);
        ASSERT_TRUE(insertRow(*db, accountTable(), {{schema::account::kBalance, 20.0}}));
        ASSERT_TRUE(tx.commit());
    }
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"20"});
}

// A child process is killed in the middle of a save (after its first stored row): the file
// then holds all of the save or none of it.
TEST(LedgerDb, KilledSaveLeavesNothingBehind) {
    test::TempDir dir;
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    {
        auto db = openDb(dir.path());
        ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    }
    for (int killAfter : {1, 2, 3}) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            auto db = LedgerDb::open(dir.path());
            if (!db) _exit(3);
            (*db)->setAfterWriteHook([killAfter](int n) -> Status {
                if (n == killAfter) _exit(0);
                return success();
            });
            (void)enterTrade(**db, dir.path(), test::tradeEntry(1, "600000", 100, 12.5, 5, 1));
            _exit(4);  // not reached: every buy stores four rows
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << killAfter;
        auto db = openDb(dir.path());
        EXPECT_TRUE(test::tableRows(*db, "jygpb").empty()) << killAfter;
        EXPECT_TRUE(test::tableRows(*db, "gpclb").empty()) << killAfter;
        EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"10000"}) << killAfter;
    }
}

// A write killed at its commit leaves a hot journal beside the ledger. A read rolls it back
// and finds the ledger as it was before that write; the disk is never called read-only. Where
// the directory cannot be written the read says the last write was interrupted and what to do.
TEST(LedgerDb, ReadAfterAKilledWriteRollsItsJournalBack) {
    test::TempDir dir;
    {
        auto db = openDb(dir.path());
        ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    }
    // A write large enough that SQLite flushes its journal and changes the file before the
    // commit, killed there: a hot journal, and a file that is wrong until it is rolled back.
    const auto killMidWrite = [&] {
        const pid_t child = fork();
        if (child == 0) {
            sqlite3* raw = nullptr;
            if (sqlite3_open((dir / "hfjysjk.mdb").c_str(), &raw) != SQLITE_OK) _exit(3);
            sqlite3_exec(raw, "PRAGMA cache_size=1; BEGIN; UPDATE jyzjb SET jy_ye = 1", nullptr, nullptr, nullptr);
            for (int i = 0; i < 3000; ++i)
                sqlite3_exec(raw, "INSERT INTO zjglb VALUES ('20240102', '1', 1, 1)", nullptr, nullptr, nullptr);
            ::raise(SIGKILL);
            _exit(4);
        }
        int status = 0;
        waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    };
    const std::filesystem::path journal = dir / "hfjysjk.mdb-journal";
    const auto hot = [&] {
        std::error_code ec;
        return std::filesystem::exists(journal, ec) && std::filesystem::file_size(journal, ec) > 0;
    };

    // The directory on a read-only mount, for a child alone: the rollback cannot happen there.
    killMidWrite();
    ASSERT_TRUE(hot());
    const pid_t reader = fork();
    if (reader == 0) {
        const char* d = dir.path().c_str();
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(d, d, nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, d, nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _exit(2);
        auto refused = LedgerDb::openReadOnly(dir.path());
        if (refused.ok()) _exit(3);
        const std::string text = errorText(refused.error());
        _exit(text.find("上次写入时被中断") != std::string::npos && text.find("只读") == std::string::npos ? 0 : 4);
    }
    int status = 0;
    waitpid(reader, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != 2) {  // 2: no private mount here
        EXPECT_EQ(WEXITSTATUS(status), 0) << "the read names the interrupted write";
    }
    EXPECT_TRUE(hot()) << "nothing changed on the read-only mount";

    killMidWrite();
    ASSERT_TRUE(hot()) << "the killed write left its journal";
    auto db = LedgerDb::openReadOnly(dir.path());
    ASSERT_TRUE(db.ok()) << errorText(db.error());
    EXPECT_EQ(test::tableRows(**db, "zjglb").size(), 1u);
    EXPECT_EQ(test::columnOf(**db, "jyzjb", "jy_ye"), std::vector<std::string>{"10000"});
    EXPECT_FALSE(hot()) << "rolled back";
    EXPECT_FALSE((*db)->execute("DELETE FROM jyzjb", {}).ok()) << "the read does not write";
}

TEST(LedgerDb, KilledCashSaveLeavesNothingBehind) {
    test::TempDir dir;
    {
        auto db = openDb(dir.path());
        ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    }
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto db = LedgerDb::open(dir.path());
        if (!db) _exit(3);
        (*db)->setAfterWriteHook([](int n) -> Status {
            if (n == 1) _exit(0);  // the movement is stored, the balance not yet
            return success();
        });
        (void)withdraw(**db, {"20240102", "400"});
        _exit(4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    auto db = openDb(dir.path());
    EXPECT_EQ(test::columnOf(*db, "zjglb", "zj_type"), std::vector<std::string>{"存"});
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"10000"});
}

TEST(LedgerDb, FailingWriteRollsTheWholeSaveBack) {
    test::TempDir dir;
    auto db = openDb(dir.path());
    ASSERT_TRUE(deposit(*db, {"20240101", "10000"}).ok());
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    db->setAfterWriteHook(
        [](int n) -> Status { return n == 3 ? Status(ioError("hfjysjk.mdb", "无法写入", ENOSPC)) : success(); });
    const auto out = enterTrade(*db, dir.path(), test::tradeEntry(1, "600000", 100, 12.5, 5, 1));
    EXPECT_TRUE(isFailure(out));
    EXPECT_EQ(messageOf(out), "无法写入 hfjysjk.mdb：磁盘空间不足");
    EXPECT_FALSE(db->inTransaction());
    db->setAfterWriteHook({});
    EXPECT_TRUE(test::tableRows(*db, "jygpb").empty());
    EXPECT_TRUE(test::tableRows(*db, "gpclb").empty());
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"10000"});
    // The next save on the same connection commits on its own.
    EXPECT_TRUE(enterTrade(*db, dir.path(), test::tradeEntry(1, "600000", 100, 12.5, 5, 1)).ok());
    EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"8745"});
}

}  // namespace
}  // namespace hf::ledger

namespace hf::ledger {
namespace {

TEST(LedgerValues, NumbersShowAsPlainDecimals) {
    const struct {
        double v;
        const char* text;
    } cases[] = {{100000, "100000"}, {12.5, "12.5"},         {1e15, "1000000000000000"},       {-0.0, "0"},
                 {0.1 + 0.2, "0.3"}, {3000 * 6.97, "20910"}, {123456789.125, "123456789.125"}, {1e-7, "0.0000001"}};
    for (const auto& c : cases) EXPECT_EQ(textOf(c.v), c.text) << c.v;
    EXPECT_EQ(textOf(std::monostate{}), "");
    EXPECT_EQ(numberOf(std::string("12abc")), 12);
}

}  // namespace
}  // namespace hf::ledger

namespace hf::ledger {
namespace {

// A screen keeps its row sets open while another writer (a second screen's connection)
// changes the ledger: a save works on the rows as stored, never on the screen's old copy.
TEST(LedgerDb, SavesDoNotPutBackStaleRows) {
    test::TempDir dir;
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    auto screen = std::move(*LedgerDb::open(dir.path()));
    auto other = std::move(*LedgerDb::open(dir.path()));
    ASSERT_TRUE(deposit(*other, {"20240101", "10000"}).ok());
    ASSERT_TRUE(enterTrade(*other, dir.path(), test::tradeEntry(1, "600000", 100, 10, 0, 1)).ok());
    ASSERT_TRUE(deposit(*other, {"20240101", "500"}).ok());

    const auto out = enterTrade(*screen, dir.path(), test::tradeEntry(1, "600000", 100, 10, 0, 1));
    ASSERT_TRUE(out.ok()) << messageOf(out);
    EXPECT_EQ(test::columnOf(*screen, "jyzjb", "jy_ye"), std::vector<std::string>{"8500"});
    EXPECT_EQ(test::columnOf(*screen, "gpclb", "gp_zmsl"), std::vector<std::string>{"200"});

    // A stop-loss price set on a holding read before another writer sold from it writes only
    // that price: the shares sold meanwhile are not put back.
    auto holdings = readHoldings(*screen);
    ASSERT_TRUE(holdings.ok());
    ASSERT_EQ(holdings->size(), 1u);
    const auto sold = enterTrade(*other, dir.path(), test::tradeEntry(2, "600000", 100, 10, 0, 1));
    ASSERT_TRUE(sold.ok()) << messageOf(sold);
    ASSERT_TRUE(storeStopLoss(*screen, holdings->front().rowid, "9"));
    EXPECT_EQ(test::columnOf(*screen, "gpclb", "gp_zmsl"), std::vector<std::string>{"100"});
    EXPECT_EQ(test::columnOf(*screen, "gpclb", "gp_jxjg"), std::vector<std::string>{"9"});
}

}  // namespace
}  // namespace hf::ledger

namespace hf::ledger {
namespace {

TEST(LedgerDb, DamagedFileGivesAMessageAndStaysAsItWas) {
    test::TempDir dir;
    std::vector<std::byte> bytes;
    const std::string head("SQLite format 3", 16);
    for (char c : head) bytes.push_back(static_cast<std::byte>(c));
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<std::byte>((i * 7919) & 0xFF));
    test::writeBytes(dir / "hfjysjk.mdb", bytes);
    auto db = LedgerDb::open(dir.path());
    ASSERT_FALSE(db.ok());
    EXPECT_NE(errorText(db.error()).find("hfjysjk.mdb"), std::string::npos) << errorText(db.error());
    EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), bytes);

    test::TempDir other;
    std::filesystem::create_directory(other / "hfjysjk.mdb");
    auto dirDb = LedgerDb::open(other.path());
    ASSERT_FALSE(dirDb.ok());
    EXPECT_NE(dirDb.error().message().find("hfjysjk.mdb"), std::string::npos);
}

// Another program holding the ledger for writing, whether it still lets readers in (a reserved
// lock) or not (an exclusive one): a deposit waits out the busy timeout and is told, as kind Busy
// naming the file, that the ledger is in use; nothing of it is stored.
TEST(LedgerDb, AnotherProgramsWriteLockMakesTheLedgerBusy) {
    for (const char* lock : {"BEGIN IMMEDIATE; UPDATE jyzjb SET jy_ye = 1;", "BEGIN EXCLUSIVE;"}) {
        SCOPED_TRACE(lock);
        test::TempDir dir;
        {
            auto db = openDb(dir.path());
            ASSERT_TRUE(db);
            ASSERT_TRUE(deposit(*db, {"20240102", "100"}).ok());
        }
        const auto file = dir / kLedgerFileName;
        sqlite3* writer = nullptr;
        ASSERT_EQ(sqlite3_open(file.c_str(), &writer), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(writer, lock, nullptr, nullptr, nullptr), SQLITE_OK);
        const Status stored = [&]() -> Status {
            auto db = LedgerDb::open(dir.path());
            if (!db) return db.error();
            auto balance = deposit(**db, {"20240103", "50"});
            return balance ? success() : Status(balance.error());
        }();
        sqlite3_exec(writer, "ROLLBACK", nullptr, nullptr, nullptr);
        sqlite3_close(writer);
        ASSERT_FALSE(stored.ok());
        EXPECT_EQ(stored.error().kind, Error::Kind::Busy);
        EXPECT_EQ(stored.error().path, file);
        EXPECT_NE(stored.error().message().find("账本正被另一个程序使用（正在写入）：" + file.string()),
                  std::string::npos)
            << stored.error().message();
        EXPECT_EQ(test::columnOf(*openDb(dir.path()), "zjglb", "zj_je"), std::vector<std::string>{"100"});
    }
}

}  // namespace
}  // namespace hf::ledger
