// Every command over a data directory the file system refuses: one Chinese sentence and exit
// status 1, never an abort; read commands on read-only media work and change nothing.
#include <grp.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <regex>

#include "query/formula_record.h"
#include "store/record_file.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

// Exit status a child's setup hook passes to _exit when it cannot switch user or build its mount.
// The tests read it as "this machine cannot run the case" and skip instead of failing. It lies
// outside the 0, 1 and 2 that the program itself is checked for.
constexpr int kSetupFailed = 125;

// The message without the program's name and the paths it names: what is left must be Chinese.
bool hasEnglish(std::string text) {
    // Each full-width colon becomes a space before the path regex runs, so a path glued to Chinese
    // by "：" is removed as a word of its own. Example: "无法读取：/tmp/x" becomes "无法读取 /tmp/x", then
    // the path is dropped and "无法读取 " remains.
    for (std::size_t at; (at = text.find("：")) != std::string::npos;) text.replace(at, std::string("：").size(), " ");
    // Drops every whitespace-free run that holds a slash, i.e. each path the message names, since
    // file names may contain Latin letters.
    text = std::regex_replace(text, std::regex(R"(\S*/\S*)"), "");
    text = std::regex_replace(text, std::regex("hefeng-cli"), "");
    // Any ASCII letter that survives, such as an untranslated system error text, counts as
    // English.
    return std::regex_search(text, std::regex("[A-Za-z]"));
}

// Maps each entry's path, relative to dir, to its bytes; directories and other non-regular entries
// map to an empty vector. Two snapshots compare equal only if no entry was added, removed or
// rewritten. std::map orders its keys, so the walk order does not matter. Modes and times are not
// recorded.
std::map<std::string, std::vector<std::byte>> treeOf(const fs::path& dir) {
    std::map<std::string, std::vector<std::byte>> tree;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        tree[fs::relative(e.path(), dir).string()] =
            e.is_regular_file() ? test::readBytes(e.path()) : std::vector<std::byte>{};
    return tree;
}

// A store with one Shanghai stock of 30 days and one formula.
void fillStore(const fs::path& app) {
    // init lays out the store: the name table below is opened ReadWrite, not CreateReadWrite, so
    // it must already exist. An ASSERT here returns only from fillStore, so the caller keeps
    // running.
    ASSERT_EQ(test::runCli({"--appdir", app.string(), "init"}).status, 0);
    {
        // The braces end the table object's lifetime before the day file is created.
        auto names = NameTable::open(app / "shname.tbl", RecordFile::Access::ReadWrite);
        NameRecord r;
        r.setCode("600000");
        r.setName("浦发银行");
        ASSERT_TRUE(names->write(1, r).ok());
    }
    // CreateReadWrite, because init does not make this file.
    auto days = DayFile::open(app / "shdata" / "600000.day", RecordFile::Access::CreateReadWrite);
    for (int i = 1; i <= 30; ++i) {
        StockDayRecord d;
        // i from 1 to 30 gives dates 20240101 to 20240130, and prices 10010 to 10300 rising by 10.
        // Every close is therefore above 0, and 20240130 is the newest day, which the sparse-file
        // test looks for.
        d.Date = 20240100 + i;
        d.Open = d.High = d.Low = d.Close = 10000 + 10 * i;
        d.Volume = 1000;
        ASSERT_TRUE(days->write(i, d).ok());
    }
    FormulaRecord f;
    f.Tag = 1;
    f.setName("短线");
    // One formula with tag 1, so "formulas" has something to list.
    ASSERT_TRUE(writeFormula(app / kFormulaFileName, 1, f).ok());
}

// One invocation without its --appdir prefix. writes decides the read-only test's expectation:
// true must fail with the read-only message, false must succeed.
struct Command {
    std::vector<std::string> args;
    bool writes;
};

// Every output (png, csv, zip) and the import file lie in outside, never in the data directory
// under test. A failure therefore comes from the data directory, not from the output path.
// import.dat is made by SetUp.
std::vector<Command> commands(const fs::path& outside) {
    const std::string png = (outside / "x.png").string();
    const std::string import = (outside / "import.dat").string();
    return {
        {{"init"}, true},
        {{"names", "sh"}, false},
        {{"days", "sh", "600000", "--last", "5"}, false},
        {{"formulas"}, false},
        {{"chart", "sh", "600000", "--png", png}, false},
        {{"list", "sh"}, true},
        {{"signals", "sh"}, true},
        {{"screen", "sh", "--number", "1"}, true},
        {{"backtest", "sh", "--expr", "C>0", "--from", "20240101", "--to", "20240131", "--csv",
          (outside / "backtest.csv").string()},
         false},
        {{"append", import}, true},
        {{"ledger", "show", "trades"}, false},
        {{"ledger", "export", "trades", "--csv", (outside / "trades.csv").string()}, false},
        {{"ledger", "deposit", "100"}, true},
        {{"backup", (outside / "backup.zip").string()}, false},
    };
}

// Runs in the child as its setup hook. Root ignores permission bits, so a mode-0 directory would
// still open. Switching to uid and gid 65534 with no supplementary groups makes the permission
// check apply. setgroups and setgid need root, so they must come before setuid gives root up. A
// process that is not root already meets the check and is left alone.
void dropRoot() {
    if (::getuid() != 0) return;
    if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0) _exit(kSetupFailed);
}

// The directory, for this child alone, on a read-only mount.
std::function<void()> readOnlyMount(const fs::path& dir) {
    // The lambda copies dir, so it outlives the caller's path. It first makes a new mount
    // namespace, so nothing below is seen by the test process. Making / recursively private keeps
    // the mounts from spreading back. Bind-mounting dir onto itself makes it a mount point of its
    // own, which the remount can then flag read-only. Any failing step, for example one that lacks
    // privilege, exits with kSetupFailed.
    return [dir] {
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
            ::mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
            _exit(kSetupFailed);
    };
}

class FileFailures : public ::testing::Test {
protected:
    // Each test gets an import file of 2 stocks with 3 days each, made by demo-import. An ASSERT
    // failing here stops the test before its body runs.
    void SetUp() override {
        fs::create_directories(outside);
        ASSERT_EQ(
            test::runCli({"demo-import", (outside / "import.dat").string(), "--stocks", "2", "--days", "3"}).status, 0);
    }
    test::TempDir base;
    // Declared after base, so it is initialized from it. It lies beside every data directory the
    // tests use, never inside one.
    fs::path outside = base / "outside";
};

TEST_F(FileFailures, EveryCommandGivesOneChineseSentence) {
    // Three data directories the file system refuses in different ways, each paired with the
    // reason text the message must contain. The first is a full store with mode 0, refused only to
    // a user who is not root, hence dropRoot.
    const fs::path unreadable = base / "unreadable";
    fillStore(unreadable);
    ::chmod(unreadable.c_str(), 0);
    const fs::path loop = base / "loop";
    // The link's target is its own path, so resolving it fails with a loop error.
    fs::create_symlink(loop, loop);
    // One name component of 300 characters, longer than the 255 bytes Linux file systems allow for
    // a single name.
    const fs::path tooLong = base / std::string(300, 'a');
    const struct {
        const char* what;
        fs::path app;
        const char* reason;
        std::function<void()> setup;
    } cases[] = {
        {"unreadable", unreadable, "没有权限", dropRoot},
        {"symlink loop", loop, "符号链接循环", {}},
        {"name too long", tooLong, "名称太长", {}},
    };
    for (const auto& c : cases) {
        for (const Command& cmd : commands(outside)) {
            std::vector<std::string> args = {"--appdir", c.app.string()};
            args.insert(args.end(), cmd.args.begin(), cmd.args.end());
            const auto run = test::runCli(args, c.setup);
            // One failed user switch skips the whole test, including the cases not yet run.
            if (run.status == kSetupFailed) GTEST_SKIP() << "cannot change user here";
            const std::string where = std::string(c.what) + ": " + cmd.args[0];
            EXPECT_EQ(run.status, 1) << where << "\n" << run.err;
            EXPECT_NE(run.err.find(c.reason), std::string::npos) << where << "\n" << run.err;
            EXPECT_FALSE(hasEnglish(run.err)) << where << "\n" << run.err;
            // Exactly one newline: the message is a single line.
            EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << where << "\n" << run.err;
        }
    }
    ::chmod(unreadable.c_str(), 0755);
}

TEST_F(FileFailures, ReadCommandsWorkOnReadOnlyMediaAndWritersSayWhy) {
    const fs::path app = base / "media";
    // Filled while writable. The mount is read-only only inside each child, so this process can
    // still snapshot and compare the contents.
    fillStore(app);
    const auto before = treeOf(app);
    for (const Command& cmd : commands(outside)) {
        if (cmd.args[0] == "init") continue;  // nothing to create: it has nothing to say
        std::vector<std::string> args = {"--appdir", app.string()};
        args.insert(args.end(), cmd.args.begin(), cmd.args.end());
        // Each run gets a fresh hook, and so its own namespace and mount.
        const auto run = test::runCli(args, readOnlyMount(app));
        if (run.status == kSetupFailed) GTEST_SKIP() << "cannot mount here";
        // Writers must refuse with "磁盘只读" in a Chinese-only message. Readers must exit 0, that is,
        // work on read-only media.
        if (cmd.writes) {
            EXPECT_EQ(run.status, 1) << cmd.args[0] << "\n" << run.err;
            EXPECT_NE(run.err.find("磁盘只读"), std::string::npos) << cmd.args[0] << "\n" << run.err;
            EXPECT_FALSE(hasEnglish(run.err)) << cmd.args[0] << "\n" << run.err;
        } else {
            EXPECT_EQ(run.status, 0) << cmd.args[0] << "\n" << run.err;
        }
    }
    // Every file, whether a writer or a reader touched it, must stay byte for byte the same.
    EXPECT_EQ(treeOf(app), before);
}

// Commands that turn stored data into results never make a store: a mistyped --appdir is an
// error, and neither it nor its parents are created; an existing directory without a name
// table is left as it was.
TEST_F(FileFailures, ResultCommandsNeedAnExistingStore) {
    // Its parent "typo" does not exist either. A command that created directories would leave
    // base/typo behind, which is checked after each command.
    const fs::path missing = base / "typo" / "hefneg";
    const fs::path empty = base / "empty";
    fs::create_directories(empty);
    const std::vector<std::vector<std::string>> commands = {
        {"list", "sh"}, {"signals", "sz"}, {"screen", "sh", "--number", "1"}, {"formulas", "delete", "1"}};
    for (const auto& cmd : commands) {
        for (const auto& [app, reason] :
             {std::pair{missing, "找不到数据目录"}, std::pair{empty, "不是禾丰的数据目录"}}) {
            std::vector<std::string> args = {"--appdir", app.string()};
            args.insert(args.end(), cmd.begin(), cmd.end());
            const auto run = test::runCli(args);
            EXPECT_EQ(run.status, 1) << cmd[0] << " " << app << "\n" << run.err;
            EXPECT_NE(run.err.find(reason), std::string::npos) << cmd[0] << "\n" << run.err;
            EXPECT_FALSE(hasEnglish(run.err)) << cmd[0] << "\n" << run.err;
        }
        // Checked after both runs of the command: nothing was created, and the empty directory
        // stayed empty.
        EXPECT_FALSE(fs::exists(base / "typo")) << cmd[0];
        EXPECT_TRUE(fs::is_empty(empty)) << cmd[0];
    }
}

// A code far longer than a file name can be (refused as no code), and a day file of 200 GB that is all hole but its
// last records: a message, and the newest days read without holding the file.
TEST_F(FileFailures, LongCodesAndHugeSparseFiles) {
    const fs::path app = base / "app";
    fillStore(app);
    // A 300-digit code is a usage error, status 2 with the six-digit message, not a file-system
    // error about the name being too long.
    const auto longCode = test::runCli({"--appdir", app.string(), "days", "sh", std::string(300, '6')});
    EXPECT_EQ(longCode.status, 2) << longCode.err;
    EXPECT_NE(longCode.err.find("股票代码须是六位数字"), std::string::npos) << longCode.err;

    const fs::path day = app / "shdata" / "600000.day";
    const auto bytes = test::readBytes(day);
    // 200 << 30 is 214748364800. Dividing by 192 and multiplying back rounds down to 214748364672,
    // which is 128 bytes less.
    const std::int64_t huge = (std::int64_t{200} << 30) / 192 * 192;
    // Growing the file leaves a hole of zero bytes after the 30 records. A file system that cannot
    // hold such a size makes the test skip.
    if (::truncate(day.c_str(), huge) != 0) GTEST_SKIP() << "no sparse files here";
    {
        auto f = DayFile::open(day, RecordFile::Access::ReadWrite);
        // Writes the original records' bytes again after the hole at position count() + 1. The
        // file's last records are therefore the real days.
        ASSERT_TRUE(f->file().write(f->count() + 1, bytes).ok());
    }
    const auto tail = test::runCli({"--appdir", app.string(), "days", "sh", "600000", "--last", "2"});
    EXPECT_EQ(tail.status, 0) << tail.err;
    // 20240130 is the last day fillStore wrote, so it can only come from the records after the
    // hole.
    EXPECT_NE(tail.out.find("20240130"), std::string::npos);
    const auto screen = test::runCli({"--appdir", app.string(), "screen", "sh", "--number", "1"});
    // screen must also finish with status 0 over the same huge file.
    EXPECT_EQ(screen.status, 0) << screen.err;
    ::truncate(day.c_str(), 0);
}

// The ledger and backup commands where a file or directory is missing, unreadable or of the wrong
// kind: the whole of what they say, word for word, naming the path at fault.
TEST_F(FileFailures, LedgerAndBackupCommandsSayExactlyWhatFailed) {
    const fs::path app = base / "app";
    fillStore(app);
    // The deposit makes the ledger file that later becomes unreadable. good.zip is a valid archive
    // for the restore cases.
    ASSERT_EQ(test::runCli({"--appdir", app.string(), "ledger", "deposit", "10000"}).status, 0);
    const std::string good = (outside / "good.zip").string();
    ASSERT_EQ(test::runCli({"--appdir", app.string(), "backup", good}).status, 0);
    const fs::path file = outside / "file";
    test::writeBytes(file, test::bytesOf({'x'}));
    const fs::path folder = outside / "folder";
    fs::create_directories(folder);
    const fs::path unreadableZip = outside / "unreadable.zip";
    // A copy of a good archive, refused only through its mode 0. A restore from it must fail on
    // permission, not on format.
    fs::copy_file(good, unreadableZip);
    ::chmod(unreadableZip.c_str(), 0);
    ::chmod(outside.c_str(), 0777);  // the unprivileged runs may write their archives here
    // A regular file used as --appdir, so paths beneath it name a file as a directory.
    const fs::path appFile = base / "app-file";
    test::writeBytes(appFile, test::bytesOf({'x'}));
    // Never created. The end checks that backup did not create it either.
    const fs::path missing = base / "missing";
    const std::string ledgerOfFile = (appFile / "hfjysjk.mdb").string();
    const std::string ledger = (app / "hfjysjk.mdb").string();
    // message is the whole expected stderr after "hefeng-cli: ". unprivileged marks the cases that
    // rely on mode 0 and so must run through dropRoot.
    const struct {
        const char* what;
        fs::path app;
        std::vector<std::string> args;
        std::string message;
        bool unprivileged;
    } cases[] = {
        {"show, data directory is a file",
         appFile,
         {"ledger", "show", "trades"},
         "账务数据库 " + ledgerOfFile + " 无法读取：数据目录不能访问（路径中有同名文件）。"},
        {"export, data directory is a file",
         appFile,
         {"ledger", "export", "cash", "--csv", (outside / "c.csv").string()},
         "账务数据库 " + ledgerOfFile + " 无法读取：数据目录不能访问（路径中有同名文件）。"},
        {"deposit, data directory is a file",
         appFile,
         {"ledger", "deposit", "100"},
         "无法建立数据目录 " + appFile.string() + "：已有同名文件"},
        {"backup, data directory is a file",
         appFile,
         {"backup", (outside / "b.zip").string()},
         "无法备份：" + appFile.string() + " 是文件，不是数据目录"},
        {"backup, no data directory",
         missing,
         {"backup", (outside / "b.zip").string()},
         "无法备份：数据目录 " + missing.string() + " 不存在"},
        {"show, unreadable ledger", app, {"ledger", "show", "cash"}, "账务数据库 " + ledger + " 无法读取。", true},
        {"export, unreadable ledger",
         app,
         {"ledger", "export", "trades", "--csv", (outside / "t.csv").string()},
         "账务数据库 " + ledger + " 无法读取。",
         true},
        {"deposit, unreadable ledger", app, {"ledger", "deposit", "100"}, "账务数据库 " + ledger + " 无法读取。", true},
        {"backup, unreadable ledger",
         app,
         {"backup", (outside / "u.zip").string()},
         "账务数据库 " + ledger + " 无法读取。",
         true},
        {"export below a file",
         app,
         {"ledger", "export", "trades", "--csv", (file / "t.csv").string()},
         "无法建立 " + (file / "t.csv").string() + ".tmp#：路径中有同名文件"},
        {"export into a missing folder",
         app,
         {"ledger", "export", "trades", "--csv", (outside / "none" / "t.csv").string()},
         "无法建立 " + (outside / "none" / "t.csv").string() + ".tmp#：文件或目录不存在"},
        {"backup below a file",
         app,
         {"backup", (file / "b.zip").string()},
         "无法建立临时文件于 " + file.string() + "：路径中有同名文件"},
        {"backup into a missing folder",
         app,
         {"backup", (outside / "none" / "b.zip").string()},
         "无法建立临时文件于 " + (outside / "none").string() + "：文件或目录不存在"},
        {"restore, no archive",
         app,
         {"restore", (outside / "none.zip").string(), "--yes"},
         "无法打开备份文件 " + (outside / "none.zip").string() + "：文件或目录不存在"},
        {"restore, a file that is no zip",
         app,
         {"restore", file.string(), "--yes"},
         "备份文件 " + file.string() + " 不能恢复：不是完好的 zip 档案"},
        {"restore, a folder",
         app,
         {"restore", folder.string(), "--yes"},
         "文件 " + folder.string() + " 有误：不是普通文件，是目录，不读取"},
        {"restore, unreadable archive",
         app,
         {"restore", unreadableZip.string(), "--yes"},
         "无法打开备份文件 " + unreadableZip.string() + "：没有权限",
         true},
        {"restore below a file",
         file / "app",
         {"restore", good, "--yes"},
         "无法访问数据目录 " + (file / "app").string() + "：路径中有同名文件"},
    };
    ::chmod(ledger.c_str(), 0);
    // Taken after every setup step, so any change made by the failing commands shows.
    const auto before = treeOf(app);
    for (const auto& c : cases) {
        std::vector<std::string> args = {"--appdir", c.app.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // Only unprivileged cases get the dropRoot hook; the rest run with no hook.
        const auto run = test::runCli(args, c.unprivileged ? std::function<void()>(dropRoot) : nullptr);
        // Unlike the first test, a failed user switch skips just this case.
        if (run.status == kSetupFailed) continue;  // cannot change user here
        // The temporary name beside a file carries a random number.
        const std::string err = std::regex_replace(run.err, std::regex(R"(\.tmp[0-9]+)"), ".tmp#");
        EXPECT_EQ(run.status, 1) << c.what << "\n" << run.err;
        // The whole of stderr must match, with the program prefix and exactly one trailing
        // newline. Example: "t.csv.tmp4821" has already become "t.csv.tmp#".
        EXPECT_EQ(err, "hefeng-cli: " + c.message + "\n") << c.what;
    }
    ::chmod(ledger.c_str(), 0644);
    // Compared after the ledger's mode is restored. None of the failures may have changed the
    // store.
    EXPECT_EQ(treeOf(app), before) << "a failed command changed the data directory";
    // The deposit did not replace the file that stands where the data directory should be.
    EXPECT_TRUE(fs::is_regular_file(appFile));
    EXPECT_FALSE(fs::exists(missing));
    ::chmod(unreadableZip.c_str(), 0644);
}

}  // namespace
}  // namespace hf
