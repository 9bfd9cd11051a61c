// The chart screen in real hands: arrow keys, zoom, the jump list, the watch list, the
// indicator switches remembered between runs, the adjusted view, and the picture of the screen
// drawn from the same layout table as the widgets.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "chart/render/chart_painter.h"
#include "chart/render/chart_picture.h"
#include "chart/screens/chart_screen.h"
#include "chart/store_builder.h"
#include "jump/screens/jump_layout.h"
#include "jump/screens/jump_popup.h"
#include "query/market_lists.h"
#include "query/screens/query_screen.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen_requests.h"
#include "store/events_file.h"
#include "store/settings_file.h"
#include "store/watch_list.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;
using test::StoreBuilder;

class ChartKeys : public ::testing::Test {
protected:
    void SetUp() override {
        StoreBuilder b(dir.path());
        b.name(Market::Shanghai, "600001", "浦发银行").days(Market::Shanghai, "600001", plainDays(300));
        b.name(Market::Shanghai, "600519", "贵州茅台").days(Market::Shanghai, "600519", plainDays(500));
        b.name(Market::Shanghai, "600900", "长江电力").days(Market::Shanghai, "600900", plainDays(40));
        b.name(Market::Shenzhen, "000001", "平安银行").days(Market::Shenzhen, "000001", plainDays(250));
        const Store store(dir.path());
        ASSERT_TRUE(writeResultListOf(store, *buildMarketList(store, Market::Shanghai, ListOrder::NameTable)));
        registerChartScreens(navigator);
        registerQueryScreens(navigator);
        navigator.registerScreen(ScreenId::Screening,
                                 [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Screening); });
        navigator.registerScreen(ScreenId::MainMenu,
                                 [](AppContext& c) { return new test::StandInScreen(c, ScreenId::MainMenu); });
    }

    ChartScreen* openChart(ChartRequest request = {}) {
        auto* screen = dynamic_cast<ChartScreen*>(navigator.open(std::move(request)));
        if (screen) {
            screen->activateWindow();
            QApplication::processEvents();
        }
        return screen;
    }
    QLineEdit* code(QWidget* s) { return s->findChild<QLineEdit*>(QStringLiteral("Text1")); }
    QString value(QWidget* s, int i) { return s->findChild<QLabel*>(QStringLiteral("Label5_%1").arg(i))->text(); }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
};

TEST_F(ChartKeys, ArrowsMoveTheDayAndZoomTheWindow) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    auto* view = s->findChild<ChartView*>(QStringLiteral("pict1"));
    ASSERT_NE(view, nullptr);
    // The chart opens with the day cursor on the newest day, the day the panel shows.
    auto cursorOnSelectedDay = [&] {
        return DayGeometry(s->session().width()).centre(static_cast<double>(s->session().selectedDay()));
    };
    EXPECT_EQ(s->session().selectedDay(), 60);
    EXPECT_EQ(value(s, 0), QStringLiteral("20000300"));
    EXPECT_DOUBLE_EQ(view->cursorX(), cursorOnSelectedDay());
    // Each key, then the window's first record, its days, the selected day and the panel date.
    struct Step {
        Qt::Key key;
        int times;
        std::int64_t first, shown, selected;
        const char* date;
    };
    const Step steps[] = {
        {Qt::Key_Left, 1, 241, 60, 59, "20000299"},
        {Qt::Key_Right, 2, 241, 60, 60, "20000300"},
        {Qt::Key_Left, 60, 240, 60, 1, "20000240"},   // scrolled one day at the start of the window
        {Qt::Key_Up, 1, 260, 40, 40, "20000299"},     // narrower, the window's newest day kept
        {Qt::Key_Up, 5, 280, 20, 20, "20000299"},     // never below 20 days
        {Qt::Key_Down, 9, 60, 240, 240, "20000299"},  // never above 240 days
        {Qt::Key_Home, 1, 1, 240, 240, "20000240"},
        {Qt::Key_Left, 300, 1, 240, 1, "20000001"},  // the oldest day of the file holds
    };
    for (const Step& st : steps) {
        for (int i = 0; i < st.times; ++i) QTest::keyClick(code(s), st.key);
        EXPECT_EQ(s->session().windowStart(), st.first) << st.key;
        EXPECT_EQ(s->session().shownDays(), st.shown) << st.key;
        EXPECT_EQ(s->session().selectedDay(), st.selected) << st.key;
        EXPECT_EQ(value(s, 0), QString::fromLatin1(st.date)) << st.key;
        // The day cursor stands on the selected day's candle.
        EXPECT_DOUBLE_EQ(view->cursorX(), DayGeometry(s->session().width()).centre(static_cast<double>(st.selected)))
            << st.key;
    }
    // A 40-day stock at 240 days: all of it, the candles 47.5 twips apart. Each stock stepped
    // to shows its newest day with the cursor on it.
    QTest::keyClick(code(s), Qt::Key_PageDown);
    EXPECT_EQ(s->session().listPosition(), 2);
    EXPECT_DOUBLE_EQ(view->cursorX(), cursorOnSelectedDay());
    QTest::keyClick(code(s), Qt::Key_PageDown);
    EXPECT_EQ(s->session().shownDays(), 40);
    EXPECT_EQ(s->session().width(), 240);
    EXPECT_EQ(s->session().selectedDay(), 40);
    EXPECT_DOUBLE_EQ(view->cursorX(), cursorOnSelectedDay());
    // And so does a stock jumped to by its code.
    code(s)->clear();
    QTest::keyClicks(code(s), QStringLiteral("payh"));
    QTest::keyClick(code(s), Qt::Key_Return);
    EXPECT_EQ(code(s)->text(), QStringLiteral("000001"));
    EXPECT_EQ(s->session().selectedDay(), s->session().shownDays());
    EXPECT_DOUBLE_EQ(view->cursorX(), cursorOnSelectedDay());
}

TEST_F(ChartKeys, TypingPinyinJumpsToAnyStockAndPageDownContinuesTheList) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    QTest::keyClicks(code(s), QStringLiteral("payh"));
    auto* popup = s->findChild<JumpPopup*>(QStringLiteral("JumpPopup"));
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->list()->count(), 1);
    EXPECT_TRUE(popup->list()->item(0)->text().contains(QStringLiteral("平安银行")));
    QTest::keyClick(code(s), Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("平安银行"));
    EXPECT_EQ(code(s)->text(), QStringLiteral("000001"));
    EXPECT_EQ(s->session().market(), Market::Shenzhen);
    // The one-stock view leaves the list where it was: PageDown goes on from the first stock.
    QTest::keyClick(code(s), Qt::Key_PageDown);
    EXPECT_EQ(code(s)->text(), QStringLiteral("600519"));

    // ↓ in the list chooses the second match before Enter.
    code(s)->clear();
    QTest::keyClicks(code(s), QStringLiteral("600"));
    ASSERT_EQ(popup->list()->count(), 3);
    QTest::keyClick(code(s), Qt::Key_Down);
    QTest::keyClick(code(s), Qt::Key_Return);
    EXPECT_EQ(code(s)->text(), QStringLiteral("600519"));
    EXPECT_EQ(s->session().listPosition(), 2);  // "600" is no listed code: a jump, not a list step
}

TEST_F(ChartKeys, WatchListFromTheChartAndTheQueryScreen) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    QTest::keyClick(code(s), Qt::Key_PageDown);  // 贵州茅台
    QTest::keyClick(code(s), Qt::Key_Insert);
    EXPECT_EQ(s->statusText(), QStringLiteral("已加入自选股"));
    QTest::keyClick(code(s), Qt::Key_Insert);
    EXPECT_EQ(s->statusText(), QStringLiteral("已在自选股中"));
    QTest::keyClick(code(s), Qt::Key_PageDown);
    QTest::mouseClick(s->findChild<QToolButton*>(QStringLiteral("CommandWatch")), Qt::LeftButton);
    EXPECT_EQ(s->statusText(), QStringLiteral("已加入自选股"));
    EXPECT_EQ(*readWatchList(Store(dir.path())),
              (std::vector<WatchEntry>{{Market::Shanghai, "600519"}, {Market::Shanghai, "600900"}}));
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();

    // The query screen's 自选股 opens the watch list in the chart like any list.
    Screen* query = navigator.find(ScreenId::Query);
    ASSERT_NE(query, nullptr);
    QTest::mouseClick(query->findChild<QPushButton*>(QStringLiteral("CommandWatch")), Qt::LeftButton);
    QApplication::processEvents();
    auto* chart = dynamic_cast<ChartScreen*>(navigator.find(ScreenId::Chart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->session().listCount(), 2);
    EXPECT_EQ(code(chart)->text(), QStringLiteral("600519"));
    QTest::keyClick(code(chart), Qt::Key_Delete);
    EXPECT_EQ(chart->statusText(), QStringLiteral("已从自选股删除"));
    EXPECT_EQ(readWatchList(Store(dir.path()))->size(), 1u);
    QTest::keyClick(code(chart), Qt::Key_Escape);
    QApplication::processEvents();

    // Exported from the query screen: UTF-8 with a byte-order mark and Chinese titles.
    query = navigator.find(ScreenId::Query);
    ASSERT_NE(query, nullptr);
    dialogs.fileAnswers.push_back(QString::fromStdString((dir / "watch.csv").string()));
    QTest::mouseClick(query->findChild<QPushButton*>(QStringLiteral("CommandExport")), Qt::LeftButton);
    std::ifstream in(dir / "watch.csv", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(text.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(text.find("市场,代码,名称,日期,收盘,涨跌幅\r\n沪,=\"600519\",贵州茅台,"), std::string::npos) << text;
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("已导出2只股票"));
}

TEST_F(ChartKeys, QueryScreenTypingOpensTheJumpListAndTheChart) {
    Screen* query = navigator.open(ScreenId::Query);
    ASSERT_NE(query, nullptr);
    QApplication::processEvents();
    QTest::keyClicks(query, QStringLiteral("g"));
    auto* popup = query->findChild<JumpPopup*>(QStringLiteral("JumpPopup"));
    ASSERT_TRUE(popup && popup->isVisible());
    QTest::keyClicks(popup->input(), QStringLiteral("zmt"));
    EXPECT_EQ(popup->input()->text(), QStringLiteral("gzmt"));
    ASSERT_EQ(popup->list()->count(), 1);
    // Esc closes the list, not the screen's own Esc button.
    QTest::keyClick(popup->input(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(navigator.find(ScreenId::Screening), nullptr);
    QTest::keyClicks(query, QStringLiteral("cjdl"));
    QTest::keyClick(popup->input(), Qt::Key_Return);
    QApplication::processEvents();
    auto* chart = dynamic_cast<ChartScreen*>(navigator.find(ScreenId::Chart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(code(chart)->text(), QStringLiteral("600900"));
    EXPECT_EQ(chart->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("长江电力"));
    EXPECT_TRUE(dialogs.shown.empty());
}

// Inside its frame's line the jump list keeps the margins and the spacing of its table: the
// chart's list follows the code box and fills the frame, the query screen's has its own input
// above the list.
TEST_F(ChartKeys, TheJumpListStandsInItsFrameAsItsTableSays) {
    const int margin = twips::px(jumpLayout::kMargin);
    const QMargins margins(margin, margin, margin, margin);
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    QTest::keyClicks(code(s), QStringLiteral("600"));
    auto* follows = s->findChild<JumpPopup*>(QStringLiteral("JumpPopup"));
    ASSERT_TRUE(follows && follows->isVisible());
    EXPECT_EQ(follows->list()->geometry(), follows->contentsRect().marginsRemoved(margins));
    EXPECT_DOUBLE_EQ(follows->list()->font().pointSizeF(), jumpLayout::kPoints);
    QTest::keyClick(code(s), Qt::Key_Escape);  // closes the list
    QTest::keyClick(code(s), Qt::Key_Escape);  // leaves the chart for the query screen
    QApplication::processEvents();

    Screen* query = navigator.find(ScreenId::Query);
    ASSERT_NE(query, nullptr);
    QTest::keyClicks(query, QStringLiteral("6"));
    auto* own = query->findChild<JumpPopup*>(QStringLiteral("JumpPopup"));
    ASSERT_TRUE(own && own->isVisible());
    const QRect inside = own->contentsRect().marginsRemoved(margins);
    const QRect input = own->input()->geometry();
    const QRect list = own->list()->geometry();
    EXPECT_EQ(input.topLeft(), inside.topLeft());
    EXPECT_EQ(input.width(), inside.width());
    EXPECT_EQ(list.top(), input.bottom() + 1 + twips::px(jumpLayout::kSpacing));
    EXPECT_EQ(list.bottomRight(), inside.bottomRight());
    EXPECT_DOUBLE_EQ(own->input()->font().pointSizeF(), jumpLayout::kPoints);
}

// The trade screen's jump list opens the chart on its stock; the chart returns to the trade
// screen once, and the next chart returns to the query side as always.
TEST_F(ChartKeys, ChartOpenedFromTheTradeScreenReturnsThere) {
    navigator.registerScreen(ScreenId::Trades,
                             [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Trades); });
    ChartScreen* s =
        openChart(ChartRequest{.stock = ChartStock{Market::Shanghai, "600519"}, .returnTo = ScreenId::Trades});
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(code(s)->text(), QStringLiteral("600519"));
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_NE(navigator.find(ScreenId::Trades), nullptr);
    EXPECT_EQ(navigator.find(ScreenId::Query), nullptr);
    s = openChart();
    ASSERT_NE(s, nullptr);
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();
    EXPECT_NE(navigator.find(ScreenId::Query), nullptr);
}

// After the chart's own indicators (and the book's formulas, none here) the switches step on to
// the built-in formulas it draws through their lines: DMI below the candles after RSI, EXPMA
// over them after BOLL.
TEST_F(ChartKeys, SwitchesStepOnToTheBuiltinFormulas) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    for (int k = 0; k < 4; ++k) QTest::keyClick(code(s), Qt::Key_F5);  // MACD, KDJ, RSI, DMI
    EXPECT_EQ(s->options().pane, LowerPane::Formula);
    EXPECT_EQ(s->options().paneFormula, "DMI");
    EXPECT_EQ(s->session().paneFormula().labels, (std::vector<std::string>{"PDI", "MDI", "ADX", "ADXR"}));
    QTest::mouseClick(s->findChild<QToolButton*>(QStringLiteral("CommandLines")), Qt::LeftButton);  // MA
    QTest::keyClick(code(s), Qt::Key_F6);                                                           // BOLL
    QTest::keyClick(code(s), Qt::Key_F6);                                                           // EXPMA
    EXPECT_EQ(s->options().priceLines, PriceLines::Formula);
    EXPECT_EQ(s->options().priceFormula, "EXPMA");
    EXPECT_EQ(s->session().priceFormula().labels, (std::vector<std::string>{"EXP1", "EXP2"}));
}

TEST_F(ChartKeys, IndicatorChoicesAreRememberedBetweenRuns) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->options(), ChartOptions{});
    QTest::keyClick(code(s), Qt::Key_F5);                                                           // MACD
    QTest::keyClick(code(s), Qt::Key_F5);                                                           // KDJ
    QTest::mouseClick(s->findChild<QToolButton*>(QStringLiteral("CommandLines")), Qt::LeftButton);  // MA
    QTest::keyClick(code(s), Qt::Key_F6);                                                           // BOLL
    EXPECT_EQ(s->options().pane, LowerPane::Kdj);
    EXPECT_EQ(s->options().priceLines, PriceLines::Boll);
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();
    navigator.close(navigator.find(ScreenId::Query));
    QApplication::processEvents();

    Navigator again(dir.path(), dialogs);
    registerChartScreens(again);
    auto* reopened = dynamic_cast<ChartScreen*>(again.open(ScreenId::Chart));
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->options().pane, LowerPane::Kdj);
    EXPECT_EQ(reopened->options().priceLines, PriceLines::Boll);
    EXPECT_EQ(readSettings(Store(dir.path()))->get("chart.lower_pane", ""), "kdj");
}

// Each switch computes what it draws, over the whole file, and nothing else; the classic chart
// holds only its window. The choice holds for the next stock and for the next opening.
TEST_F(ChartKeys, SwitchesComputeTheIndicatorsTheyDraw) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    const IndicatorSet& shown = s->session().indicators();
    EXPECT_TRUE(s->session().history().empty());
    EXPECT_EQ(s->session().dayWindow().size(), 60u);
    QTest::keyClick(code(s), Qt::Key_F5);  // MACD
    EXPECT_EQ(shown.macd.dif.size(), 300u);
    EXPECT_TRUE(shown.kdj.k.empty());
    EXPECT_TRUE(shown.ma[0].empty());
    QTest::keyClick(code(s), Qt::Key_F6);  // MA lines
    EXPECT_EQ(shown.ma[0].size(), 300u);
    EXPECT_EQ(shown.volumeMa[1].size(), 300u);
    EXPECT_EQ(shown.macd.dif.size(), 300u);
    QTest::keyClick(code(s), Qt::Key_PageDown);  // 贵州茅台, 500 days
    EXPECT_EQ(shown.macd.bar.size(), 500u);
    EXPECT_EQ(shown.ma[3].size(), 500u);
    EXPECT_EQ(value(s, 0), QStringLiteral("20000500"));
    QTest::keyClick(code(s), Qt::Key_F5);  // KDJ
    EXPECT_EQ(shown.kdj.j.size(), 500u);
    EXPECT_TRUE(shown.macd.dif.empty());
    // On through RSI and the built-in formulas to none, and through BOLL and EXPMA to focus.
    for (int k = 0; k < 40 && s->options().pane != LowerPane::None; ++k) QTest::keyClick(code(s), Qt::Key_F5);
    for (int k = 0; k < 40 && s->options().priceLines != PriceLines::Focus; ++k) QTest::keyClick(code(s), Qt::Key_F6);
    EXPECT_EQ(s->options(), ChartOptions{});
    EXPECT_TRUE(s->session().history().empty());
    EXPECT_EQ(shown.size(), 0u);
    EXPECT_EQ(value(s, 0), QStringLiteral("20000500"));  // the window and its day stay
    QTest::keyClick(code(s), Qt::Key_F5);                // MACD, remembered
    QTest::keyClick(code(s), Qt::Key_Escape);
    QApplication::processEvents();
    navigator.close(navigator.find(ScreenId::Query));
    QApplication::processEvents();
    s = openChart();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->session().indicators().macd.dea.size(), 300u);
}

TEST_F(ChartKeys, AdjustedViewAcrossABonusIssueHasNoCliff) {
    auto days = plainDays(300);
    for (int i = 0; i < 300; ++i) {
        const int price = i < 280 ? 15000 : 10000;  // 10转5 on day 281
        days[i].Open = days[i].Close = price;
        days[i].High = price + 90;
        days[i].Low = price - 90;
    }
    StoreBuilder(dir.path()).days(Market::Shanghai, "600001", days);
    ASSERT_TRUE(writeEvents(Store(dir.path()), Market::Shanghai, {ExRightsEvent{"600001", 20000281, 0, 0, 5, 0, 0}}));
    const auto before = test::readBytes(dir / "shdata/600001.day");
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    QTest::keyClick(code(s), Qt::Key_Home);  // window 201..260: before the event
    EXPECT_EQ(value(s, 4), QStringLiteral("15.00"));
    QTest::keyClick(code(s), Qt::Key_F7);
    EXPECT_EQ(value(s, 4), QStringLiteral("10.00"));
    EXPECT_TRUE(s->findChild<QToolButton*>(QStringLiteral("CommandAdjusted"))->isChecked());
    QTest::keyClick(code(s), Qt::Key_F7);
    EXPECT_EQ(value(s, 4), QStringLiteral("15.00"));
    EXPECT_EQ(test::readBytes(dir / "shdata/600001.day"), before);
}

TEST_F(ChartKeys, PictureAndScreenShareTheLayout) {
    ChartScreen* s = openChart();
    ASSERT_NE(s, nullptr);
    const QImage shown = s->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage picture = s->picture().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shown.size(), picture.size());
    using namespace chart_layout;
    // The code box, the exit box and the status line stand at the same pixels: their fills
    // agree just inside every corner, and the screen background just outside the code box.
    for (const Box& b : {kCodeBox, kExitBox}) {
        const QRect r = twips::rect(b);
        for (const QPoint& p : {r.topLeft() + QPoint(2, 2), r.topRight() + QPoint(-2, 2),
                                r.bottomLeft() + QPoint(2, -2), r.bottomRight() + QPoint(-2, -2)})
            EXPECT_EQ(QColor(shown.pixel(p)), QColor(picture.pixel(p))) << b.x << " " << p.x() << "," << p.y();
    }
    const QRect codeBox = twips::rect(kCodeBox);
    EXPECT_EQ(QColor(picture.pixel(codeBox.left() + 1, codeBox.top() + 1)), QColor(Qt::white));
    EXPECT_EQ(QColor(picture.pixel(codeBox.left() + 5, codeBox.bottom() + 2)), bgrColor(kScreenBackground));
    EXPECT_EQ(QColor(shown.pixel(codeBox.left() + 5, codeBox.bottom() + 2)), bgrColor(kScreenBackground));
    // The chart area is the same picture in both, but for the screen's inverted day cursor (and
    // its last row, under the earlier-window button standing at y = 6720).
    const QRect area = twips::rect(kArea.x, kArea.y, kArea.width, pictureButtons().front().box.y - kArea.y);
    const int cursor = area.left() + twips::px(s->findChild<ChartView*>(QStringLiteral("pict1"))->cursorX());
    int differing = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (x != cursor && shown.pixel(x, y) != picture.pixel(x, y)) ++differing;
    EXPECT_EQ(differing, 0);
}

}  // namespace
}  // namespace hf
