/*
 * Tests the chart screen through its widgets and a navigator over a temporary store of four
 * Shanghai stocks. Three of them have day data: 600001 with 100 days, 600003 with 250 and 600005
 * with 30. 600002 has a name only. Each test opens the screen through the navigator, then drives
 * it with keys, clicks and window events. It checks the labels, the code box, the session's window
 * and position, the picture's pixels and the screens the navigator ends up holding. Dialogs go to
 * a scripted recorder, so reports appear in `dialogs.shown` instead of blocking.
 */
#include "chart/screens/chart_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <limits>
#include <vector>

#include "chart/render/chart_painter.h"
#include "chart/render/chart_picture.h"
#include "chart/store_builder.h"
#include "query/market_lists.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen.h"
#include "shell/screen_requests.h"
#include "store/store.h"
#include "support/layout_checks.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;
using test::StoreBuilder;

using test::StandInScreen;

class ChartScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        StoreBuilder b(dir.path());
        // The six-character name lets the first test check that the name label shows only its
        // first four characters.
        b.name(Market::Shanghai, "600001", "甲一二三四").days(Market::Shanghai, "600001", plainDays(100));
        b.name(Market::Shanghai, "600002", "乙");
        b.name(Market::Shanghai, "600003", "丙").days(Market::Shanghai, "600003", plainDays(250));
        b.name(Market::Shanghai, "600005", "戊").days(Market::Shanghai, "600005", plainDays(30));
        // Written after every stock is named, so the result list covers all four codes, including
        // 600002, which has no days.
        writeList(ListOrder::NameTable);
        registerChartScreens(navigator);
        navigator.registerScreen(ScreenId::Query, [](AppContext& c) { return new StandInScreen(c, ScreenId::Query); });
        navigator.registerScreen(ScreenId::Screening,
                                 [](AppContext& c) { return new StandInScreen(c, ScreenId::Screening); });
    }

    void writeList(ListOrder order) {
        const Store store(dir.path());
        // Reads the store freshly, so tests that rewrite days or lists should call this again if
        // the list must reflect the change.
        ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, order)));
    }

    // dynamic_cast yields null when the navigator opens no chart, for example after it reports an
    // empty list. Callers assert on that. Activation and pending events are processed before
    // returning, so checks see the screen as the user first sees it.
    ChartScreen* openChart(ChartRequest request = {}) {
        auto* screen = dynamic_cast<ChartScreen*>(navigator.open(std::move(request)));
        if (screen) {
            screen->activateWindow();
            QApplication::processEvents();
        }
        return screen;
    }

    // Value cell i of the panel. Cell 0 holds the date and cell 7 the change, under the caption
    // 涨跌率.
    QString value(Screen* s, int i) { return s->findChild<QLabel*>(QStringLiteral("Label5_%1").arg(i))->text(); }

    // The declaration order matters: navigator is built from dir's path and from dialogs, so those
    // two must be constructed first and destroyed last.
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
};

TEST_F(ChartScreenTest, OpensOnTheFirstStockWithItsNewestDay) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("盘后分析数据"));
    // The size is fixed in twips and converted, so the check holds for whatever pixel scale twips
    // uses.
    EXPECT_EQ(s->size(), twips::size(chart_layout::kScreenWidth, chart_layout::kScreenHeight));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("甲一二三"));
    EXPECT_EQ(s->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("600001"));
    // 600001 has 100 days, so the newest day's date is 20000100.
    EXPECT_EQ(value(s, 0), QStringLiteral("20000100"));
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("Label1_7"))->text(), QStringLiteral("涨跌率"));
    EXPECT_EQ(s->findChild<QToolButton*>(QStringLiteral("Command3"))->toolTip(), QStringLiteral("下一股票"));
    EXPECT_EQ(s->findChild<QWidget*>(QStringLiteral("pict1"))->geometry(), twips::rect(chart_layout::kArea));
    // Opening on a stock with data raises no dialog.
    EXPECT_TRUE(dialogs.shown.empty());
}

// Every label, box, button and rule of the screen stands where the layout table says, in its fonts.
TEST_F(ChartScreenTest, ControlsStandWhereTheLayoutTableSays) {
    using namespace chart_layout;
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    struct Placed {
        const char* name;
        Box box;
        double points;
    };
    // The notice has no font of its own in the table and is expected in the first panel cell's
    // size.
    const Placed placed[] = {
        {"LabelTitle", kTitleBox, kTitlePoints},    {"Label3", kNameBox, kNamePoints},
        {"Text1", kCodeBox, kCodePoints},           {"Label4", kExitBox, kExitPoints},
        {"LabelStatus", kStatusBox, kStatusPoints}, {"LabelExRights", kNoticeBox, panelCells().front().points},
    };
    for (const Placed& p : placed) test::expectPlaced(s, p.name, p.box, p.points);
    for (const PanelCell& cell : panelCells()) {
        // Both byte arrays stay alive for the loop body, so the constData pointers passed below
        // remain valid.
        const QByteArray caption = QStringLiteral("Label1_%1").arg(cell.index).toLatin1();
        const QByteArray value = QStringLiteral("Label5_%1").arg(cell.index).toLatin1();
        test::expectPlaced(s, caption.constData(), captionBox(cell), cell.points);
        test::expectPlaced(s, value.constData(), valueBox(cell), cell.points);
    }
    for (const ToolButton& t : toolButtons()) test::expectPlaced(s, t.name, t.box, kToolPoints);
    for (const PictureButton& b : pictureButtons())
        EXPECT_EQ(s->findChild<QWidget*>(QString::fromLatin1(b.name))->geometry(), twips::rect(b.box)) << b.name;
    EXPECT_EQ(s->findChild<QWidget*>(QStringLiteral("JumpPopup"))->geometry(), twips::rect(kJumpBox));
    std::vector<test::RuleAt> rules;
    // Each rule from the table is turned into the line geometry the screen should draw, at the
    // table's rule thickness.
    for (const Rule& r : panelRules()) rules.push_back({r.x1, r.y1, r.x2, r.y2, kRulePixels});
    EXPECT_EQ(test::ruleGeometries(s), test::ruleGeometries(rules));
}

// A suspected ex-rights day: its change shows "—" and the panel asks for the dividend data;
// the next stock's day clears the notice.
TEST_F(ChartScreenTest, SuspectedExRightsDayAsksForTheDividendData) {
    auto days = plainDays(100);
    // A reference price with a NaN change on the newest day is the case the screen treats as a
    // suspected ex-rights day.
    days.back().RefPrice = 10.0f;
    days.back().ChangeRate = std::numeric_limits<float>::quiet_NaN();
    // Overwrites 600001's day file before the screen opens, so the first stock shown carries the
    // suspect day.
    StoreBuilder(dir.path()).days(Market::Shanghai, "600001", days);
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    auto* notice = s->findChild<QLabel*>(QStringLiteral("LabelExRights"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("除权？请导入分红送配数据"));
    EXPECT_EQ(value(s, 7), QStringLiteral("—"));
    EXPECT_EQ(notice->geometry(), twips::rect(chart_layout::kNoticeBox));
    // PageDown skips 600002, which has no data, and lands on 600003, whose days carry no such
    // mark.
    QTest::keyClick(s, Qt::Key_PageDown);
    EXPECT_EQ(s->findChild<QLineEdit*>(QStringLiteral("Text1"))->text(), QStringLiteral("600003"));
    EXPECT_TRUE(notice->text().isEmpty());
}

// Every step starts from the state the previous one left, so the table must be read in order.
TEST_F(ChartScreenTest, KeysAndButtonsStepStocksAndWindows) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    auto* code = s->findChild<QLineEdit*>(QStringLiteral("Text1"));
    struct Step {
        const char* input;  // a key name or a button
        const char* code;
        std::int64_t last;  // last record of the window
        const char* date;   // panel date (the newest day of the window)
    };
    // Windows span 60 days. Home, End and Commands 5 and 6 move the window's last record by 40
    // here, for example 600003 from 250 to 210 to 170 and back to 210. Changing stock resets the
    // window to that stock's newest day. At either end of the list, the next or previous stock
    // leaves the screen where it is. 600005's 30 days fit in one window.
    const Step steps[] = {
        {"Home", "600001", 60, "20000060"},      {"End", "600001", 100, "20000100"},
        {"PageDown", "600003", 250, "20000250"}, {"Command5", "600003", 210, "20000210"},
        {"Home", "600003", 170, "20000170"},     {"Command6", "600003", 210, "20000210"},
        {"PageDown", "600005", 30, "20000030"},  {"Command3", "600005", 30, "20000030"},
        {"PageUp", "600003", 250, "20000250"},   {"Command4", "600001", 100, "20000100"},
        {"PageUp", "600001", 100, "20000100"},
    };
    for (const Step& st : steps) {
        const QString input = QString::fromLatin1(st.input);
        // Buttons are clicked by name. Any other input is taken as a key and sent to the code box.
        if (input.startsWith(QLatin1String("Command")))
            QTest::mouseClick(s->findChild<QToolButton*>(input), Qt::LeftButton);
        else
            QTest::keyClick(code, input == QLatin1String("Home")       ? Qt::Key_Home
                                  : input == QLatin1String("End")      ? Qt::Key_End
                                  : input == QLatin1String("PageDown") ? Qt::Key_PageDown
                                                                       : Qt::Key_PageUp);
        EXPECT_EQ(code->text(), QString::fromLatin1(st.code)) << st.input;
        // The window's last record is its start plus the days shown, minus one. For 600001 opened
        // at the end, that is 41 + 60 - 1 = 100.
        EXPECT_EQ(s->session().windowStart() + s->session().shownDays() - 1, st.last) << st.input;
        EXPECT_EQ(value(s, 0), QString::fromLatin1(st.date)) << st.input;
    }
}

TEST_F(ChartScreenTest, TypingOverAFullCodeReplacesItAndEnterJumps) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    auto* code = s->findChild<QLineEdit*>(QStringLiteral("Text1"));
    auto* next = s->findChild<QToolButton*>(QStringLiteral("Command3"));
    next->setFocus();
    // Typed while a button has the focus: the focus moves to the code box and the full code
    // in it is replaced.
    QTest::keyClicks(next, QStringLiteral("600005"));
    EXPECT_EQ(code->text(), QStringLiteral("600005"));
    EXPECT_TRUE(code->hasFocus());
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("戊"));
    // Positions count from 1 in list order 600001, 600002, 600003, 600005, so 600005 is at 4.
    EXPECT_EQ(s->session().listPosition(), 4);
    // A code of no stock: the status line says so and the box shows the stock on screen again.
    QTest::keyClicks(code, QStringLiteral("123"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(code->text(), QStringLiteral("600005"));
    EXPECT_EQ(s->statusText(), QStringLiteral("没有找到该股票"));
    EXPECT_EQ(s->session().listPosition(), 4);
    // A listed code without data: position moves, stock stays, and the box and status line say so.
    code->setText(QStringLiteral("600002"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_EQ(s->session().listPosition(), 2);
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("戊"));
    EXPECT_EQ(code->text(), QStringLiteral("600005"));
    EXPECT_EQ(s->statusText(), QStringLiteral("没有找到该股票"));
    // The position was left at 2, so the next stock with data is 600003 at position 3, not the
    // stock after 600005.
    QTest::keyClick(code, Qt::Key_PageDown);
    EXPECT_EQ(code->text(), QStringLiteral("600003"));
}

TEST_F(ChartScreenTest, BecomingTheActiveWindowPutsTheCaretAtTheStartOfTheCode) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    auto* code = s->findChild<QLineEdit*>(QStringLiteral("Text1"));
    // A wrong size and a selection are set up first, so the activation must visibly undo both.
    s->resize(400, 300);
    code->selectAll();
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(s, &activate);
    EXPECT_EQ(s->size(), twips::size(chart_layout::kScreenWidth, chart_layout::kScreenHeight));
    EXPECT_FALSE(code->hasSelectedText());
    EXPECT_EQ(code->cursorPosition(), 0);
}

TEST_F(ChartScreenTest, ClickSelectsADayAndTheCursorLeavesThePictureIntact) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    auto* view = s->findChild<ChartView*>(QStringLiteral("pict1"));
    ASSERT_NE(view, nullptr);
    // Pixel 15 is x = 225 twips: day 2 of the window 41..100.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(15, 100));
    // With 15 twips to a pixel, x = 15 is 225 twips and falls on the window's second day, record
    // 42.
    EXPECT_EQ(s->session().selectedDay(), 2);
    EXPECT_EQ(value(s, 0), QStringLiteral("20000042"));
    // A click near the right edge selects the window's last day, 100.
    QTest::mouseClick(view, Qt::LeftButton, {}, QPoint(760, 100));
    EXPECT_EQ(value(s, 0), QStringLiteral("20000100"));

    // The pointer in the volume zone: no crosshair, only the day cursor.
    const QImage picture = view->picture();
    QTest::mouseMove(view, QPoint(200, 250));
    // 200 pixels at 15 twips each gives a cursor at 3000 twips.
    EXPECT_DOUBLE_EQ(view->cursorX(), 3000);
    QImage shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage reference = picture.convertToFormat(QImage::Format_RGB32);
    // The cursor column is inverted; the rest of the picture is untouched.
    EXPECT_EQ(shown.pixel(200, 20), reference.pixel(200, 20) ^ 0x00FFFFFF);
    EXPECT_EQ(shown.pixel(201, 20), reference.pixel(201, 20));
    QTest::mouseMove(view, QPoint(300, 250));
    shown = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    // After the cursor moves on, column 200 must match the reference on every row. This shows the
    // old column was restored and not left inverted.
    for (int y = 0; y < shown.height(); ++y) ASSERT_EQ(shown.pixel(200, y), reference.pixel(200, y)) << y;
}

TEST_F(ChartScreenTest, ExitReturnsToTheQueryOrTheScreeningScreen) {
    const struct {
        ChartSide side;
        bool esc;
        ScreenId target;
    } cases[] = {{ChartSide::Query, true, ScreenId::Query},
                 {ChartSide::Query, false, ScreenId::Query},
                 {ChartSide::Screening, true, ScreenId::Screening},
                 {ChartSide::Screening, false, ScreenId::Screening}};
    for (const auto& c : cases) {
        // The side the chart was opened from decides where Esc or a click on the exit label
        // returns.
        ChartScreen* s = openChart(ChartRequest{.side = c.side});
        ASSERT_NE(s, nullptr);
        if (c.esc)
            QTest::keyClick(s->findChild<QLineEdit*>(QStringLiteral("Text1")), Qt::Key_Escape);
        else
            QTest::mouseClick(s->findChild<QLabel*>(QStringLiteral("Label4")), Qt::LeftButton);
        QApplication::processEvents();
        EXPECT_EQ(navigator.find(ScreenId::Chart), nullptr);
        Screen* target = navigator.find(c.target);
        ASSERT_NE(target, nullptr);
        // The target is closed so the next case opens its chart into an empty navigator.
        navigator.close(target);
        QApplication::processEvents();
    }
}

TEST_F(ChartScreenTest, EmptyListIsReportedAndTheScreenCloses) {
    const Store store(dir.path());
    // An empty result list must make the screen report and close instead of opening on nothing.
    ASSERT_TRUE(writeResultListOf(store, {}));
    navigator.open(ScreenId::Chart);
    QApplication::processEvents();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("无可查股票"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("无股票"));
    EXPECT_EQ(navigator.find(ScreenId::Chart), nullptr);
    // After the report, the navigator is left on the Query screen.
    EXPECT_NE(navigator.find(ScreenId::Query), nullptr);
}

TEST_F(ChartScreenTest, ListWithoutDataIsReportedAndTheScreenCloses) {
    // Uses its own store, dialogs and navigator, so the fixture's stocks with data cannot appear
    // in the list.
    test::TempDir other;
    StoreBuilder(other.path()).name(Market::Shenzhen, "000009", "无");
    const Store store(other.path());
    ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shenzhen, ListOrder::NameTable)));
    test::ScriptedDialogs d;
    Navigator nav(other.path(), d);
    registerChartScreens(nav);
    nav.registerScreen(ScreenId::Query, [](AppContext& c) { return new StandInScreen(c, ScreenId::Query); });
    nav.open(ScreenId::Chart);
    QApplication::processEvents();
    // Not a chart of placeholders: the same report as an empty list.
    ASSERT_EQ(d.shown.size(), 1u);
    EXPECT_EQ(d.shown[0].message, QStringLiteral("无可查股票"));
    EXPECT_EQ(d.shown[0].title, QStringLiteral("无股票"));
    EXPECT_EQ(nav.find(ScreenId::Chart), nullptr);
}

}  // namespace
}  // namespace hf
