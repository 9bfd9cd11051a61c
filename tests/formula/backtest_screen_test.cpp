// The 回测 screen, driven as a user would: a formula typed on the screening screen's 公式选股
// mode, 回测 clicked, the range and hold periods set, 开始回测 clicked, the table read.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTimer>

#include "backtest/render/backtest_layout.h"
#include "import/demo_import.h"
#include "query/screening_store_fixture.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/screen.h"
#include "shell/screen_requests.h"
#include "support/layout_checks.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

class BacktestScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerScreeningScreens(navigator);
        navigator.registerScreen(ScreenId::Query,
                                 [this](AppContext& c) { return new test::StandInScreen(c, ScreenId::Query, &other); });
        navigator.registerScreen(ScreenId::Chart,
                                 [this](AppContext& c) { return new test::StandInScreen(c, ScreenId::Chart, &other); });
        test::writeNames(dir.path(), Market::Shanghai, {{"600001", "甲"}, {"600002", "乙"}});
        // 600001 closes 10, 11, 12, … opening at the close before; 600002 at 10 every day.
        const auto dates = tradingDays(20240102, 12);
        std::vector<StockDayRecord> rising(12), flat(12);
        for (std::size_t i = 0; i < 12; ++i) {
            for (StockDayRecord* d : {&rising[i], &flat[i]}) {
                d->Date = dates[i];
                d->Volume = 100;
                d->Amount = 1000;
            }
            rising[i].Close = static_cast<std::int32_t>(10000 + 1000 * i);
            rising[i].Open = i == 0 ? 10000 : rising[i - 1].Close;
            flat[i].Close = flat[i].Open = 10000;
        }
        test::writeDays(dir.path(), Market::Shanghai, "600001", rising);
        test::writeDays(dir.path(), Market::Shanghai, "600002", flat);
        newest = dates.back();
    }

    template <typename T>
    T* child(Screen* s, const char* name) {
        // A missing control is recorded as a test failure naming it, and the null pointer is still
        // returned.
        auto* w = s->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The screening screen in 公式选股 with the text typed, 回测 clicked.
    Screen* backtestOf(const QString& formula) {
        // Option2_1 selects the formula mode, Text5 is its editor and Command9 opens the backtest.
        // The screen returned is whichever the navigator shows in front after the click.
        Screen* s = navigator.open(ScreeningRequest{Market::Shanghai});
        child<QRadioButton>(s, "Option2_1")->click();
        child<QPlainTextEdit>(s, "Text5")->setPlainText(formula);
        child<QPushButton>(s, "Command9")->click();
        return navigator.front();
    }
    QString cell(Screen* s, int row, int column) {
        auto* item = child<QTableWidget>(s, "Grid1")->item(row, column);
        // A cell with no item reads as an empty string.
        return item ? item->text() : QString();
    }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    // dir and dialogs are declared first, so both exist before the navigator is built on them.
    Navigator navigator{dir.path(), dialogs};
    int other = 0;
    std::int32_t newest = 0;
};

TEST_F(BacktestScreenTest, RunsTheEditorsFormulaAndShowsItsFigures) {
    Screen* s = backtestOf(QStringLiteral("C>REF(C,1)"));
    ASSERT_EQ(s->screenId(), ScreenId::Backtest);
    EXPECT_EQ(child<QLabel>(s, "Label2")->text(), QStringLiteral("C>REF(C,1)"));
    // The range starts as the last three years of the stored days.
    EXPECT_EQ(child<QLineEdit>(s, "Text2")->text(), QString::number(newest));
    // Three years back by date arithmetic on YYYYMMDD: for example 20240117 − 30000 = 20210117.
    EXPECT_EQ(child<QLineEdit>(s, "Text1")->text(), QString::number(newest - 30000));
    // Hold periods 1 and 2 give one table row each, in that order.
    child<QLineEdit>(s, "Text3")->setText(QStringLiteral("1,2"));
    child<QPushButton>(s, "Command1")->click();
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.messages().join('\n').toStdString();

    // 600001 rises every day from its second: 11 signals, of which the last two lack a later
    // day for hold 1. Bought at the close before (open), sold two closes later: +2 yuan.
    ASSERT_EQ(child<QTableWidget>(s, "Grid1")->rowCount(), 2);
    EXPECT_EQ(cell(s, 0, 0), QStringLiteral("1"));
    // Hold 1 counts 11 − 2 = 9 signals; hold 2 loses one more signal to the missing later day,
    // giving 8.
    EXPECT_EQ(cell(s, 0, 1), QStringLiteral("9"));
    EXPECT_EQ(cell(s, 0, 4), QStringLiteral("100.00"));  // every signal won
    EXPECT_EQ(cell(s, 0, 10), QStringLiteral("2"));
    EXPECT_EQ(cell(s, 1, 0), QStringLiteral("2"));
    EXPECT_EQ(cell(s, 1, 1), QStringLiteral("8"));
    // The market: both stocks' 12 days, less each stock's last two.
    EXPECT_EQ(cell(s, 0, 5), QStringLiteral("20"));
    EXPECT_EQ(child<QLabel>(s, "Label3")->text(), QStringLiteral("2只股票，其中1只有信号，共11个信号"));
    // The curve selector holds one entry per hold period.
    EXPECT_EQ(child<QComboBox>(s, "Combo2")->count(), 2);
    EXPECT_FALSE(child<QWidget>(s, "Picture1")->grab().isNull());

    // Command2 goes back to the screening screen, and the formula text is kept there.
    child<QPushButton>(s, "Command2")->click();
    Screen* back = navigator.front();
    ASSERT_EQ(back->screenId(), ScreenId::Screening);
    EXPECT_EQ(child<QPlainTextEdit>(back, "Text5")->toPlainText(), QStringLiteral("C>REF(C,1)"));

    // Another formula: a fresh screen, no figures of the first left beside it.
    Screen* again = backtestOf(QStringLiteral("C<REF(C,1)"));
    ASSERT_EQ(again->screenId(), ScreenId::Backtest);
    EXPECT_EQ(child<QLabel>(again, "Label2")->text(), QStringLiteral("C<REF(C,1)"));
    // The second backtest screen starts empty: no rows and no status text.
    EXPECT_EQ(child<QTableWidget>(again, "Grid1")->rowCount(), 0);
    EXPECT_EQ(child<QLabel>(again, "Label3")->text(), QString());
}

// Every named control and the rule stand where the layout table says, in its fonts.
TEST_F(BacktestScreenTest, ControlsStandWhereTheLayoutTableSays) {
    namespace L = backtestLayout;
    Screen* s = backtestOf(QStringLiteral("C>REF(C,1)"));
    ASSERT_EQ(s->screenId(), ScreenId::Backtest);
    // The window and each control are compared in pixels converted from the layout's twips;
    // expectPlaced also checks the font size in points.
    EXPECT_EQ(s->size(), twips::size(L::kWindowWidth, L::kWindowHeight));
    struct Placed {
        const char* name;
        Box box;
        double points;
    };
    const Placed placed[] = {
        {"Label1", L::kTitle, L::kTitlePoints},   {"Label2", L::kFormulaText, L::kRowPoints},
        {"Combo1", L::kMarket, L::kRowPoints},    {"Text1", L::kFrom, L::kRowPoints},
        {"Text2", L::kTo, L::kRowPoints},         {"Text3", L::kHolds, L::kRowPoints},
        {"Command1", L::kRun, L::kButtonPoints},  {"Command2", L::kBack, L::kButtonPoints},
        {"Label3", L::kStatus, L::kRowPoints},    {"Grid1", L::kTable, L::kRowPoints},
        {"Combo2", L::kCurveHold, L::kRowPoints},
    };
    for (const Placed& p : placed) test::expectPlaced(s, p.name, p.box, p.points);
    EXPECT_EQ(child<QWidget>(s, "Picture1")->geometry(), twips::rect(L::kSurface));
    // The screen draws a single horizontal rule at kRuleY.
    EXPECT_EQ(test::ruleGeometries(s),
              test::ruleGeometries({{L::kRuleLeft, L::kRuleY, L::kRuleRight, L::kRuleY, L::kRulePixels}}));
}

TEST_F(BacktestScreenTest, RefusalsAreToldAndNothingRuns) {
    struct Case {
        const char* from;
        const char* holds;
        const char* message;
    };
    const Case cases[] = {
        {"20240132", "1", "日期“20240132”不是有效的日期，应为YYYYMMDD"},
        {"20240102", "0", "持有天数应在1到250之间，现为0"},
        {"20990101", "1", "结束日期" /* …早于开始日期… */},
    };
    Screen* s = backtestOf(QStringLiteral("C>1"));
    for (const Case& c : cases) {
        // The dialogs are cleared per case, so each refusal must show exactly one message of its
        // own.
        dialogs.shown.clear();
        child<QLineEdit>(s, "Text1")->setText(QString::fromUtf8(c.from));
        child<QLineEdit>(s, "Text3")->setText(QString::fromUtf8(c.holds));
        child<QPushButton>(s, "Command1")->click();
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.from;
        // Messages are compared by prefix; the third case checks only its opening words, since its
        // end names the dates.
        EXPECT_TRUE(dialogs.shown[0].message.startsWith(QString::fromUtf8(c.message)))
            << dialogs.shown[0].message.toStdString();
        EXPECT_EQ(child<QTableWidget>(s, "Grid1")->rowCount(), 0);
    }
}

TEST_F(BacktestScreenTest, StopEndsTheRunWithoutAMessageBox) {
    Screen* s = backtestOf(QStringLiteral("C>1"));
    auto* run = child<QPushButton>(s, "Command1");
    // Clicked again while the run lets events through: it reads 停止回测 then.
    QString caption;
    // The zero-delay timer fires only once the run processes events. It records the caption shown
    // during the run, then clicks again to stop it. A run that never let events through would
    // leave the caption as 开始回测.
    QTimer::singleShot(0, s, [&] {
        caption = run->text();
        run->click();
    });
    run->click();
    EXPECT_EQ(caption, QStringLiteral("停止回测"));
    EXPECT_EQ(run->text(), QStringLiteral("开始回测"));
    EXPECT_EQ(child<QLabel>(s, "Label3")->text(), QStringLiteral("回测已取消"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(child<QTableWidget>(s, "Grid1")->rowCount(), 0);
    // After the stop the back button can be used again.
    EXPECT_TRUE(child<QPushButton>(s, "Command2")->isEnabled());
}

TEST_F(BacktestScreenTest, AFormulaWithAnErrorStaysOnTheScreeningScreen) {
    // A formula that fails to compile never opens the backtest screen. One dialog gives the
    // position of the unknown name.
    Screen* s = backtestOf(QStringLiteral("C>MAA(C,5)"));
    EXPECT_EQ(s->screenId(), ScreenId::Screening);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("第1行第3列：未知的名称“MAA”"));
}

}  // namespace
}  // namespace hf
