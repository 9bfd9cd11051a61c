#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>

#include "shell/menu_layouts.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen.h"
#include "support/screen_controls.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::button;

class MenuScreens : public ::testing::Test {
protected:
    void SetUp() override { registerShellScreens(navigator); }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
};

TEST_F(MenuScreens, MainMenuPreparesTheStoreAndShowsItsLayout) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(dir / "shdata"));
    EXPECT_TRUE(std::filesystem::exists(dir / "szname.tbl"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(menu->windowTitle(), QStringLiteral("《禾丰》股市盘后技术分析系统"));
    EXPECT_EQ(menu->size(), twips::size(11400, 6585));
    EXPECT_FALSE(menu->windowFlags() & Qt::WindowCloseButtonHint);

    // Every button of the layout table stands where the table says, with its caption.
    ASSERT_EQ(std::size(kMainMenuButtons), 5u);
    for (const auto& e : kMainMenuButtons) {
        QPushButton* b = button(menu, e.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(), twips::rect(e.x, kMainMenuButtonTop, kMainMenuButtonWidth, kMainMenuButtonHeight));
        EXPECT_TRUE(b->isEnabled());
    }
    EXPECT_EQ(button(menu, "Command4")->text(), QStringLiteral("退 出 系 统"));
    // The buttons stand inside the window, side by side, none over another.
    for (const auto& a : kMainMenuButtons) {
        const QRect ra = button(menu, a.name)->geometry();
        EXPECT_TRUE(menu->rect().contains(ra)) << a.name;
        for (const auto& b : kMainMenuButtons) {
            if (&a == &b) continue;
            EXPECT_FALSE(ra.intersects(button(menu, b.name)->geometry())) << a.name << " " << b.name;
        }
    }
    auto* title = menu->findChild<QLabel*>(QStringLiteral("LabelTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    EXPECT_EQ(menu->findChild<QLabel*>(QStringLiteral("LabelVersion"))->text(), QStringLiteral("3.05"));
}

TEST_F(MenuScreens, MainMenuToInvestmentMenuAndBack) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
    button(menu, "Command5")->click();
    QApplication::processEvents();
    Screen* invest = navigator.find(ScreenId::InvestMenu);
    ASSERT_NE(invest, nullptr);
    EXPECT_EQ(navigator.find(ScreenId::MainMenu), nullptr);
    EXPECT_EQ(invest->windowTitle(), QStringLiteral("投资管理"));
    EXPECT_EQ(invest->size(), twips::size(8610, 5190));
    for (const auto& e : kInvestMenuButtons) {
        QPushButton* b = button(invest, e.name);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(),
                  twips::rect(kInvestMenuButtonLeft, e.y, kInvestMenuButtonWidth, kInvestMenuButtonHeight));
    }
    EXPECT_EQ(button(invest, "Command4")->text(), QStringLiteral("退  出"));

    button(invest, "Command4")->click();
    QApplication::processEvents();
    EXPECT_EQ(navigator.find(ScreenId::InvestMenu), nullptr);
    EXPECT_NE(navigator.find(ScreenId::MainMenu), nullptr);
    EXPECT_EQ(navigator.openScreens().size(), 1u);
}

TEST_F(MenuScreens, ExitButtonEndsTheRun) {
    QSignalSpy finished(&navigator, &Navigator::finished);
    Screen* menu = navigator.open(ScreenId::MainMenu);
    button(menu, "Command4")->click();
    EXPECT_EQ(finished.count(), 1);
    EXPECT_TRUE(navigator.openScreens().empty());
}

TEST_F(MenuScreens, WindowManagerCloseIsRefused) {
    Screen* menu = navigator.open(ScreenId::MainMenu);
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
    EXPECT_TRUE(button(menu, "Command2")->isDefault()) << "Enter leads to the data append screen";

    dialogs.confirmAnswers = {false};
    demo->click();
    EXPECT_EQ(std::filesystem::file_size(dir / "shname.tbl"), 0u) << "cancelled: nothing loaded";
    EXPECT_FALSE(line->isHidden());

    demo->click();  // unscripted confirmation: OK
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_TRUE(dialogs.shown[1].message.contains(QStringLiteral("模拟数据")));
    EXPECT_TRUE(dialogs.shown[2].message.startsWith(QStringLiteral("已载入演示行情（模拟数据）")))
        << dialogs.shown[2].message.toStdString();
    EXPECT_GT(std::filesystem::file_size(dir / "shname.tbl"), 0u);
    EXPECT_GT(std::filesystem::file_size(dir / "szname.tbl"), 0u);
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
    test::writeBytes(dir / "shdata", {});
    navigator.open(ScreenId::MainMenu);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_TRUE(dialogs.shown[0].message.contains(QString::fromStdString((dir / "shdata").string())));
}

}  // namespace
}  // namespace hf
