/*
 * Drives the backup screen through the navigator with scripted dialogs. SetUp registers the
 * screens and fills a temporary data directory with a name table, one day file and a ledger. The
 * tests open the screen from the main menu, back up and restore using the dialogs' prepared
 * answers, and compare the directory before and after. They also check control placement against
 * the layout table and that a broken archive is reported without a confirmation question.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <vector>

#include "backup/backup_fixture.h"
#include "backup/screens/backup_layout.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/screen.h"
#include "support/layout_checks.h"
#include "support/screen_controls.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace hf {
namespace {
namespace fs = std::filesystem;
using test::click;

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

class BackupScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Both sets of screens must be registered before the navigator can open the main menu and
        // reach the backup screen.
        registerShellScreens(navigator);
        registerBackupScreens(navigator);
        fs::create_directories(root / "app" / "shdata");
        test::writeBytes(root / "app" / "shname.tbl", test::bytesOf({'6', '0', '0', '0', '0', '0'}));
        // One 192-byte day record.
        test::writeBytes(root / "app" / "shdata" / "600000.day", std::vector<std::byte>(192, std::byte{7}));
        // A ledger with one table and one row gives the restore database contents to compare.
        test::execSql(root / "app" / "hfjysjk.mdb", "CREATE TABLE zjglb(zj_je REAL); INSERT INTO zjglb VALUES(100);");
    }

    // The backup screen, reached from the main menu's 备 份 恢 复.
    Screen* openFromMainMenu() {
        Screen* menu = navigator.open(ScreenId::MainMenu);
        test::click(menu, "Command6");
        return navigator.find(ScreenId::Backup);
    }

    test::TempDir root;
    test::ScriptedDialogs dialogs;
    Navigator navigator{root / "app", dialogs};
};

TEST_F(BackupScreenTest, BacksUpAndRestoresOnlyAfterConfirmation) {
    Screen* screen = openFromMainMenu();
    ASSERT_NE(screen, nullptr);
    // Opening the backup screen closes the main menu.
    EXPECT_EQ(navigator.find(ScreenId::MainMenu), nullptr);
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("数据备份与恢复"));
    const auto original = test::contentsOf(root / "app");

    // Prepared answers are used in order by the file prompts.
    dialogs.fileAnswers = {text(root / "copy")};  // ".zip" is added
    click(screen, "Command1");
    ASSERT_TRUE(fs::exists(root / "copy.zip"));
    EXPECT_TRUE(dialogs.shown.back().message.startsWith(QStringLiteral("已备份")))
        << dialogs.shown.back().message.toStdString();

    // A second day file makes the directory differ from the backup, so the restore has something
    // to undo.
    test::writeBytes(root / "app" / "shdata" / "600001.day", std::vector<std::byte>(192, std::byte{9}));
    const auto changed = test::contentsOf(root / "app");
    dialogs.fileAnswers = {text(root / "copy.zip")};
    // The question is answered no.
    dialogs.confirmAnswers = {false};
    click(screen, "Command2");
    EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("confirm"));
    EXPECT_EQ(test::contentsOf(root / "app"), changed) << "cancelled: nothing replaced";

    dialogs.fileAnswers = {text(root / "copy.zip")};
    dialogs.confirmAnswers = {true};
    click(screen, "Command2");
    // shname.tbl, szname.tbl, bjname.tbl (made by start-up), the day file and the ledger.
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("已从备份恢复 5 个文件"));
    // Equal to the snapshot taken before the backup, so the day file added since is gone as well.
    EXPECT_EQ(test::contentsOf(root / "app"), original);

    // Command3 leaves the screen and brings the main menu back.
    click(screen, "Command3");
    EXPECT_NE(navigator.find(ScreenId::MainMenu), nullptr);
}

// The heading, the directory line, the buttons and the rules stand where the layout table says.
TEST_F(BackupScreenTest, ControlsStandWhereTheLayoutTableSays) {
    namespace L = backupLayout;
    Screen* screen = openFromMainMenu();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->size(), twips::size(L::kWindowWidth, L::kWindowHeight));
    test::expectPlaced(screen, "Label1", L::kHeading, L::kHeadingPoints);
    test::expectPlaced(screen, "Label2", L::kDirectory, L::kDirectoryPoints);
    EXPECT_TRUE(screen->findChild<QLabel*>(QStringLiteral("Label2"))->text().startsWith(QStringLiteral("数据目录：")));
    for (const auto& b : L::kButtons) {
        test::expectPlaced(screen, b.name, b.box, b.points);
        EXPECT_EQ(test::button(screen, b.name)->text(), QString::fromUtf8(b.caption));
    }
    std::vector<test::RuleAt> rules;
    // Each rule is horizontal, with the same y at both ends.
    for (const int y : L::kRuleY) rules.push_back({L::kRuleLeft, y, L::kRuleRight, y, L::kRulePixels});
    EXPECT_EQ(test::ruleGeometries(screen), test::ruleGeometries(rules));
}

TEST_F(BackupScreenTest, ABadArchiveIsReportedWithoutAQuestion) {
    Screen* screen = openFromMainMenu();
    // Four bytes that form no readable archive.
    test::writeBytes(root / "bad.zip", test::bytesOf({'P', 'K', 1, 2}));
    const auto before = test::contentsOf(root / "app");
    dialogs.fileAnswers = {text(root / "bad.zip")};
    click(screen, "Command2");
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("备份文件有误"));
    // No confirmation is asked at any point, and the directory stays as it was.
    for (const auto& shown : dialogs.shown) EXPECT_NE(shown.kind, QStringLiteral("confirm"));
    EXPECT_EQ(test::contentsOf(root / "app"), before);
}

}  // namespace
}  // namespace hf
