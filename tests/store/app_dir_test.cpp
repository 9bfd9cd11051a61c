/*
 * Tests how the application data directory is picked. chooseAppDir takes the first of four sources
 * that qualifies: the flag, then the environment variable, then a program directory that is
 * writable and already holds a name table, then the per-user data directory. It only reads the
 * disk and creates nothing. resolveAppDir makes the same choice, then creates the user data
 * directory, and reports its path when that fails. The table test rebuilds the program directory
 * for every row, so one row's files never reach the next.
 */
#include "store/app_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;

// Sets up each row's program directory: no name table, a lower-case one, an upper-case one, or a
// lower-case one whose directory the probe reports as unwritable.
enum class ProgramDir { Empty, WithData, WithDataUpperCase, WithDataReadOnly };

TEST(AppDirChoice, FollowsFlagEnvironmentPortableCopyAndUserDataInThatOrder) {
    test::TempDir root;
    const fs::path home = root / "home";
    // Each row holds the inputs, the expected directory and the rule that must have produced it.
    // Flag and environment values are trimmed, so "  /data/mine  " yields "/data/mine". A blank or
    // empty value falls through to the next rule.
    const struct {
        const char* what;
        std::optional<std::string> flag;
        std::optional<std::string> environment;
        ProgramDir program;
        std::optional<std::string> xdg;
        fs::path expected;
        AppDirSource source;
    } cases[] = {
        {"flag wins over everything", "  /data/mine  ", "/env", ProgramDir::WithData, "/xdg", "/data/mine",
         AppDirSource::Flag},
        {"blank flag counts as unset", "   ", "/env", ProgramDir::WithData, "/xdg", "/env", AppDirSource::Environment},
        {"environment wins over a portable copy", std::nullopt, "/env ", ProgramDir::WithData, "/xdg", "/env",
         AppDirSource::Environment},
        {"empty environment counts as unset", std::nullopt, "", ProgramDir::WithData, "/xdg", root / "program",
         AppDirSource::ProgramDir},
        {"writable program directory with data", std::nullopt, std::nullopt, ProgramDir::WithData, "/xdg",
         root / "program", AppDirSource::ProgramDir},
        {"name table in upper case counts as data", std::nullopt, std::nullopt, ProgramDir::WithDataUpperCase, "/xdg",
         root / "program", AppDirSource::ProgramDir},
        {"read-only program directory", std::nullopt, std::nullopt, ProgramDir::WithDataReadOnly, "/xdg", "/xdg/hefeng",
         AppDirSource::UserData},
        {"program directory without data", std::nullopt, std::nullopt, ProgramDir::Empty, "/xdg", "/xdg/hefeng",
         AppDirSource::UserData},
        {"XDG_DATA_HOME unset", std::nullopt, std::nullopt, ProgramDir::Empty, std::nullopt,
         home / ".local/share/hefeng", AppDirSource::UserData},
        {"XDG_DATA_HOME empty", std::nullopt, std::nullopt, ProgramDir::Empty, "", home / ".local/share/hefeng",
         AppDirSource::UserData},
        {"relative XDG_DATA_HOME is ignored", std::nullopt, std::nullopt, ProgramDir::Empty, "rel/data",
         home / ".local/share/hefeng", AppDirSource::UserData},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path program = root / "program";
        // Clearing the directory matters: without it, a name table written by an earlier row would
        // still count as data in the Empty rows.
        fs::remove_all(program);
        fs::create_directories(program);
        if (c.program == ProgramDir::WithData || c.program == ProgramDir::WithDataReadOnly)
            test::writeBytes(program / "shname.tbl", {});
        if (c.program == ProgramDir::WithDataUpperCase) test::writeBytes(program / "SZNAME.TBL", {});
        // Run as root every directory is writable, so read-only is told through the probe.
        const bool readOnly = c.program == ProgramDir::WithDataReadOnly;
        // This is the probe handed to chooseAppDir. Only the read-only row forces false; every
        // other row asks the real directory.
        const auto writable = [&](const fs::path& dir) { return !readOnly && isWritableDirectory(dir); };

        // Home is given as a string. A relative XDG value such as "rel/data" falls back to
        // home/.local/share/hefeng, the same as an unset or empty one.
        AppDirInputs inputs{c.flag, c.environment, program, c.xdg, home.string()};
        const auto choice = chooseAppDir(inputs, writable);
        ASSERT_TRUE(choice.ok()) << choice.error().message();
        EXPECT_EQ(choice->dir, c.expected);
        EXPECT_EQ(choice->source, c.source);
    }
    // Three rows resolve to home/.local/share/hefeng, so this holds only if chooseAppDir returns
    // that path without making it.
    EXPECT_FALSE(fs::exists(home)) << "choosing creates nothing";
}

TEST(AppDirChoice, ResolvingCreatesTheUserDataDirectory) {
    test::TempDir root;
    AppDirInputs inputs{std::nullopt, std::nullopt, root / "program", std::nullopt, (root / "home").string()};
    // With no flag, environment, program data or XDG value, the user data rule applies, and
    // resolveAppDir must build the whole path, home included.
    const auto choice = resolveAppDir(inputs);
    ASSERT_TRUE(choice.ok()) << choice.error().message();
    EXPECT_EQ(choice->dir, root / "home/.local/share/hefeng");
    EXPECT_TRUE(fs::is_directory(choice->dir));
}

TEST(AppDirChoice, AUserDataDirectoryThatCannotBeCreatedIsReportedWithItsPath) {
    test::TempDir root;
    test::writeBytes(root / "home", {});  // a plain file where the home directory should be
    AppDirInputs inputs{std::nullopt, std::nullopt, root / "program", std::nullopt, (root / "home").string()};
    const auto choice = resolveAppDir(inputs);
    ASSERT_FALSE(choice.ok());
    // Making the directory under a plain file fails, and the error message must contain the home
    // path as given.
    EXPECT_NE(choice.error().message().find((root / "home").string()), std::string::npos) << choice.error().message();
}

}  // namespace
}  // namespace hf
