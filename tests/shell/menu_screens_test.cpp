/*
 * Drives the main and investment menus through a Navigator with every shell screen registered,
 * over a fresh temporary directory and scripted dialogs. It checks what each menu shows and where
 * its controls stand against the layout tables, which are given in twips and turned into pixels by
 * twips::size and twips::rect. Clicks that change screens are followed by
 * QApplication::processEvents before the navigator is queried. The first-start tests also read the
 * store files the main menu writes, and they index the dialog log in ScriptedDialogs by position.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>
#include <vector>

#include "shell/menu_layouts.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen.h"
#include "support/layout_checks.h"
#include "support/screen_controls.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::button;
namespace M = mainMenuLayout;
namespace I = investMenuLayout;

// Each test gets its own temporary directory as the navigator's data root, so store files created
// by opening the main menu never carry over from one test to the next.
class MenuScreens : public ::testing::Test {
protected:
    // Registers the real shell screens, so open(ScreenId::MainMenu) builds the menus under test.
    void SetUp() override { registerShellScreens(navigator); }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    // Declared after dir and dialogs because members are initialised in declaration order, and the
    // navigator takes both at construction.
    Navigator navigator{dir.path(), dialogs};
};

// On an empty directory, opening the main menu creates the shdata directory and szname.tbl without
// showing any dialog.
TEST_F(MenuScreens, MainMenuPreparesTheStoreAndShowsItsLayout) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "shdata"));
    EXPECT_TRUE(std::filesystem::exists(dir / "szname.tbl"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("《禾丰》股市盘后技术分析系统"));
    // The window size must equal the table's twips converted by the same helper the screen uses,
    // so any rounding is the same on both sides.
    EXPECT_EQ(menu->size(), twips::size(M::kWindowWidth, M::kWindowHeight));
    // Without the close-button hint the window manager offers no close button; a close request is
    // refused separately in WindowManagerCloseIsRefused.
    EXPECT_FALSE(menu->windowFlags() & Qt::WindowCloseButtonHint);

    // Every button of the layout table stands where the table says, with its caption.
    ASSERT_EQ(std::size(M::kButtons), 5u);
    // Checks name, caption, geometry and enabled state for each button listed in the table, so a
    // new table entry is covered without editing the test.
    for (const auto& e : M::kButtons) {
        QPushButton* b = button(menu, e.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(), twips::rect(e.box));
        EXPECT_TRUE(b->isEnabled());
    }
    // One caption is also checked as a literal, so an error shared by the table and the widget
    // still shows for the exit button.
    EXPECT_EQ(button(menu, "Command4")->text(), QStringLiteral("退 出 系 统"));
    // The buttons stand inside the window, side by side, none over another.
    for (const auto& a : M::kButtons) {
        const QRect ra = button(menu, a.name)->geometry();
        EXPECT_TRUE(menu->rect().contains(ra)) << a.name;
        for (const auto& b : M::kButtons) {
            // Self-pairs are skipped by address because a non-empty rectangle always intersects
            // itself; every other pair is checked in both orders.
            if (&a == &b) continue;
            EXPECT_FALSE(ra.intersects(button(menu, b.name)->geometry())) << a.name << " " << b.name;
        }
    }
    auto* title = menu->findChild<QLabel*>(QStringLiteral("LabelTitle"));
    ASSERT_NE(title, nullptr);
    // The title must be drawn in pure red, RGB 255, 0, 0.
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("LabelVersion"))->text(), QStringLiteral("3.05"));
}

TEST_F(MenuScreens, MainMenuToInvestmentMenuAndBack) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    // Command5 replaces the main menu with the investment menu rather than opening it on top, so
    // afterwards find(MainMenu) returns null.
    button(menu, "Command5")->click();
    QApplication::processEvents();
    Screen* invest = navigator.find(ScreenId::InvestMenu);
    ASSERT_NE(invest, nullptr);
    EXPECT_EQ(navigator.find(ScreenId::MainMenu), nullptr);
    EXPECT_EQ(invest->windowTitle(), QStringLiteral("投资管理"));
    EXPECT_EQ(invest->size(), twips::size(I::kWindowWidth, I::kWindowHeight));
    for (const auto& e : I::kButtons) {
        QPushButton* b = button(invest, e.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(), twips::rect(e.box));
    }
    EXPECT_EQ(button(invest, "Command4")->text(), QStringLiteral("退  出"));

    // The investment menu's exit button goes back to the main menu and leaves it as the only open
    // screen.
    button(invest, "Command4")->click();
    QApplication::processEvents();
    EXPECT_EQ(navigator.find(ScreenId::InvestMenu), nullptr);
    EXPECT_NE(navigator.find(ScreenId::MainMenu), nullptr);
    EXPECT_EQ(navigator.openScreens().size(), 1u);
}

// Every label, box and rule of the two menus stands where the tables say, in the table's font size.
TEST_F(MenuScreens, ControlsStandWhereTheLayoutTablesSay) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    ASSERT_NE(menu, nullptr);
    // One expected control: object name, box in twips, and font size in points.
    struct Placed {
        const char* name;
        Box box;
        double points;
    };
    const Placed mainMenu[] = {
        {"LabelShadow", M::kTitleShadow, M::kTitlePoints},    {"LabelTitle", M::kTitle, M::kTitlePoints},
        {"LabelVersion", M::kVersion, M::kVersionPoints},     {"LabelNotice", M::kNotice, M::kSmallPoints},
        {"LabelFirstStart", M::kFirstStart, M::kSmallPoints}, {"CommandDemo", M::kDemo, M::kSmallPoints},
        {"LabelScale", M::kScaleCaption, M::kSmallPoints},    {"ComboScale", M::kScale, M::kSmallPoints},
    };
    // expectPlaced checks both the geometry and the font size of the named control.
    for (const Placed& p : mainMenu) test::expectPlaced(menu, p.name, p.box, p.points);
    for (const auto& e : M::kButtons) test::expectPlaced(menu, e.name, e.box, M::kButtonPoints);
    // The shadow label and the title label carry the same text as the window title.
    for (const char* name : {"LabelShadow", "LabelTitle"})
        EXPECT_EQ(menu->findChild<QLabel*>(QString::fromLatin1(name))->text(), QString::fromUtf8(M::kWindowTitle));
    EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("LabelNotice"))->text(), QString::fromUtf8(M::kNoticeText));
    std::vector<test::RuleAt> rules;
    // One horizontal rule per entry of kRuleY, from kRuleLeft to kRuleRight at that y, kRulePixels
    // thick; both sides go through ruleGeometries, so they are compared in the same form.
    for (const int y : M::kRuleY) rules.push_back({M::kRuleLeft, y, M::kRuleRight, y, M::kRulePixels});
    EXPECT_EQ(test::ruleGeometries(menu), test::ruleGeometries(rules));

    button(menu, "Command5")->click();
    QApplication::processEvents();
    Screen* invest = navigator.find(ScreenId::InvestMenu);
    ASSERT_NE(invest, nullptr);
    test::expectPlaced(invest, "Label1", I::kHeading, I::kHeadingPoints);
    EXPECT_EQ(invest->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QString::fromUtf8(I::kHeadingText));
    for (const auto& e : I::kButtons) {
        test::expectPlaced(invest, e.name, e.box, e.points);
        // Boldness comes from each table entry, so the investment buttons do not all share one
        // font.
        EXPECT_EQ(button(invest, e.name)->font().bold(), e.bold) << e.name;
    }
    EXPECT_EQ(button(invest, "Command5")->text(), QStringLiteral("费用设置"));
    rules.clear();
    for (const int y : I::kRuleY) rules.push_back({I::kRuleLeft, y, I::kRuleRight, y, I::kRulePixels});
    EXPECT_EQ(test::ruleGeometries(invest), test::ruleGeometries(rules));
}

TEST_F(MenuScreens, ExitButtonEndsTheRun) {
    // The spy is attached before the menu opens, so it counts every emission of finished.
    QSignalSpy finished(&navigator, &Navigator::finished);
    Screen* menu = navigator.open(ScreenId::MainMenu);
    button(menu, "Command4")->click();
    // No processEvents is needed here: finished is counted, and every screen is closed, by the
    // time click() returns.
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(navigator.openScreens().empty());
}

TEST_F(MenuScreens, WindowManagerCloseIsRefused) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    // A close request from the window manager is refused; the menu stays visible and is still the
    // only open screen.
    menu->close();
    QApplication::processEvents();
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(navigator.openScreens().size(), 1u);
}

TEST_F(MenuScreens, FirstStartSaysThereIsNoDataAndLoadsTheDemoMarketOnRequest) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    auto* line = menu->findChild<QLabel*>(QStringLiteral("LabelFirstStart"));
    QPushButton* demo = button(menu, "CommandDemo");
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->isHidden());
    EXPECT_TRUE(line->text().startsWith(QStringLiteral("尚无行情数据")));
    EXPECT_FALSE(demo->isHidden());
    // While no market data exists, Return triggers Command2.
    EXPECT_TRUE(button(menu, "Command2")->isDefault()) << "Enter leads to the data append screen";

    // The first confirmation is scripted as cancel; shname.tbl then exists but is empty, so
    // nothing was loaded.
    dialogs.confirmAnswers = {false};
    demo->click();
    EXPECT_EQ(std::filesystem::file_size(dir / "shname.tbl"), 0u) << "cancelled: nothing loaded";
    EXPECT_FALSE(line->isHidden());

    // With no scripted answer left the confirmation returns OK, which makes three dialogs: the
    // cancelled confirmation, the second confirmation and the load report.
    demo->click();  // unscripted confirmation: OK
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_TRUE(dialogs.shown[1].message.contains(QStringLiteral("模拟数据")));
    EXPECT_TRUE(dialogs.shown[2].message.startsWith(QStringLiteral("已载入演示行情（模拟数据）")))
        << dialogs.shown[2].message.toStdString();
    EXPECT_GT(std::filesystem::file_size(dir / "shname.tbl"), 0u);
    EXPECT_GT(std::filesystem::file_size(dir / "szname.tbl"), 0u);
    // After the load the first-start line and demo button are hidden, and Command2 stops being the
    // default button.
    EXPECT_TRUE(line->isHidden());
    EXPECT_TRUE(demo->isHidden());
    EXPECT_FALSE(button(menu, "Command2")->isDefault());

    // Opened again on a store with stocks, the menu shows no first-start line.
    button(menu, "Command5")->click();
    QApplication::processEvents();
    button(navigator.find(ScreenId::InvestMenu), "Command4")->click();
    QApplication::processEvents();
    Screen* again = navigator.find(ScreenId::MainMenu);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->findChild<QLabel*>(QStringLiteral("LabelFirstStart"))->isHidden());
}

TEST_F(MenuScreens, StoreProblemsAreShownWithTheirPath) {
    // An empty file where the shdata directory belongs must lead to exactly one dialog, and its
    // message must contain the full path.
    test::writeBytes(dir / "shdata", {});
    navigator.open(ScreenId::MainMenu);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].message.contains(QString::fromStdString((dir / "shdata").string())));
}

}  // namespace
}  // namespace hf
