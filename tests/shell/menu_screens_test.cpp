#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <filesystem>

#include "app/register_screens.h"
#include "shell/navigator.h"
#include "shell/screen.h"
#include "shell/twips.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

QPushButton* button(Screen* screen, const char* name) {
    auto* b = screen->findChild<QPushButton*>(QString::fromLatin1(name));
    EXPECT_NE(b, nullptr) << name;
    return b;
}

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

    const struct {
        const char* name;
        const char* caption;
        int x;
    } expected[] = {{"Command1", "盘 后 分 析", 1080},
                    {"Command2", "数 据 追 加", 3240},
                    {"Command5", "投 资 管 理", 5340},
                    {"Command4", "退 出 系 统", 9600}};
    for (const auto& e : expected) {
        QPushButton* b = button(menu, e.name);
        EXPECT_EQ(b->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(b->geometry(), twips::rect(e.x, 1800, 615, 2775));
        EXPECT_TRUE(b->isEnabled());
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
    EXPECT_EQ(button(invest, "Command1")->text(), QStringLiteral("股票交易记录"));
    EXPECT_EQ(button(invest, "Command2")->text(), QStringLiteral("资金存取记录"));
    EXPECT_EQ(button(invest, "Command3")->text(), QStringLiteral("股票分析管理"));
    EXPECT_EQ(button(invest, "Command4")->text(), QStringLiteral("退  出"));
    EXPECT_EQ(button(invest, "Command4")->geometry(), twips::rect(2900, 3840, 3000, 615));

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
