// Outputs never replace a special file: a FIFO, a device (reached through a link), a socket or a
// directory at the output path is refused with one Chinese sentence and left as it was.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <functional>

#include "base/atomic_file.h"
#include "support/run_cli.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

void makeSocket(const fs::path& path) {
    // Binding leaves a socket entry in the file system. Closing the descriptor afterwards does not
    // remove that entry.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Strictly less than sun_path's size, so the zero-initialized address keeps a terminating zero
    // after the copied path.
    ASSERT_LT(path.string().size(), sizeof address.sun_path);
    std::copy_n(path.c_str(), path.string().size(), address.sun_path);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
}

// The kind of entry at path, not following a link.
mode_t kindOf(const fs::path& path) {
    // lstat, so the link to /dev/null reads as a link, not a device. Comparing the kind before and
    // after proves the entry was left as it was.
    struct stat st {};
    EXPECT_EQ(::lstat(path.c_str(), &st), 0) << path;
    return st.st_mode & S_IFMT;
}

struct Target {
    const char* name;
    std::function<void(const fs::path&)> make;
    const char* words;
};

// Each maker builds one special entry at a path, with the words the refusal must contain. A write
// that followed the link would reach a device.
const Target kTargets[] = {
    {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }, "不是普通文件"},
    {"link to a device", [](const fs::path& p) { fs::create_symlink("/dev/null", p); }, "是符号链接"},
    {"socket", makeSocket, "不是普通文件"},
    {"directory", [](const fs::path& p) { fs::create_directory(p); }, "是目录"},
};

TEST(SpecialTargets, EveryWholeFileWriteRefusesThem) {
    for (const Target& t : kTargets) {
        SCOPED_TRACE(t.name);
        test::TempDir dir;
        const fs::path target = dir / "out.csv";
        // An ASSERT inside a maker returns only from that maker, so the checks below still run.
        t.make(target);
        const mode_t kind = kindOf(target);
        // Calls the atomic whole-file writer directly. It must fail with Refused, naming both the
        // reason and the target path.
        const auto written = writeFileAtomically(target, test::bytesOf({1, 2}));
        ASSERT_FALSE(written.ok());
        EXPECT_EQ(written.error().kind, Error::Kind::Refused);
        EXPECT_NE(written.error().message().find(t.words), std::string::npos) << written.error().message();
        EXPECT_NE(written.error().message().find(target.string()), std::string::npos);
        EXPECT_EQ(kindOf(target), kind);
        // Only the target remains in the directory.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);  // no temporary
    }
}

// The commands that write an output file the user names, each against each kind of target.
TEST(SpecialTargets, OutputCommandsRefuseThemWithOneSentence) {
    test::TempDir dir;
    const std::string app = (dir / "app").string();
    // init, then an import appended and a deposit, so every output command below has data and a
    // ledger to write from.
    ASSERT_EQ(test::runCli({"--appdir", app, "init"}).status, 0);
    ASSERT_EQ(
        test::runCli({"--appdir", app, "demo-import", (dir / "demo.day").string(), "--stocks", "3", "--days", "5"})
            .status,
        0);
    ASSERT_EQ(test::runCli({"--appdir", app, "append", (dir / "demo.day").string()}).status, 0);
    ASSERT_EQ(test::runCli({"--appdir", app, "ledger", "deposit", "100"}).status, 0);
    const std::vector<std::function<std::vector<std::string>(const std::string&)>> commands = {
        [](const std::string& out) {
            return std::vector<std::string>{"list", "sh", "--csv", out};
        },
        [](const std::string& out) {
            return std::vector<std::string>{"watch", "show", "--csv", out};
        },
        [](const std::string& out) {
            return std::vector<std::string>{"ledger", "export", "cash", "--csv", out};
        },
        [](const std::string& out) {
            return std::vector<std::string>{"backup", out};
        },
        [](const std::string& out) {
            return std::vector<std::string>{"demo-import", out};
        },
        [](const std::string& out) {
            return std::vector<std::string>{"backtest", "all",  "--expr",   "C>0",   "--from",
                                            "20000101", "--to", "20991231", "--csv", out};
        },
        [](const std::string& out) {
            return std::vector<std::string>{"backtest", "all",  "--expr",   "C>0",   "--from",
                                            "20000101", "--to", "20991231", "--png", out};
        },
    };
    for (const Target& t : kTargets) {
        for (const auto& command : commands) {
            const fs::path target = dir / "targets" / "out";
            // A fresh targets directory for each pair, so an entry left by one command cannot
            // affect the next.
            fs::remove_all(target.parent_path());
            fs::create_directories(target.parent_path());
            t.make(target);
            const mode_t kind = kindOf(target);
            std::vector<std::string> args = {"--appdir", app};
            for (auto& a : command(target.string())) args.push_back(a);
            const auto run = test::runCli(args);
            // args[2] and args[3] are the first two words after "--appdir app", enough to tell the
            // commands apart.
            SCOPED_TRACE(std::string(t.name) + ": " + args[2] + " " + args[3]);
            // Status 1 with the target kind's reason, and the special entry must keep its kind.
            EXPECT_EQ(run.status, 1) << run.err;
            EXPECT_NE(run.err.find(t.words), std::string::npos) << run.err;
            EXPECT_EQ(kindOf(target), kind);
        }
    }
}

}  // namespace
}  // namespace hf
