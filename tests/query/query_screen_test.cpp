#include "query/screens/query_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "chart/screens/chart_screen.h"
#include "chart/store_builder.h"
#include "jump/screens/jump_popup.h"
#include "query/result_list.h"
#include "query/screens/query_layout.h"
#include "shell/dialogs.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen.h"
#include "shell/screen_requests.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::plainDays;
using test::StoreBuilder;

using test::StandInScreen;

class QueryScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        StoreBuilder b(dir.path());
        auto a = plainDays(5), c = plainDays(5), s = plainDays(120);
        a.back().ChangeRate = 0.05f;
        c.back().ChangeRate = 0.07f;
        a.back().RefPrice = c.back().RefPrice = 10;  // a change beside its reference price
        s[10].SignalCode = 1;                        // outside the latest 101 days
        b.name(Market::Shanghai, "600001", "甲").days(Market::Shanghai, "600001", a);
        b.name(Market::Shanghai, "600002", "乙");
        b.name(Market::Shanghai, "600003", "丙").days(Market::Shanghai, "600003", c);
        b.name(Market::Shanghai, "600004", "丁").days(Market::Shanghai, "600004", s);
        registerQueryScreens(navigator);
        registerChartScreens(navigator);
        registerShellScreens(navigator);
        navigator.registerScreen(ScreenId::Screening,
                                 [](AppContext& ctx) { return new StandInScreen(ctx, ScreenId::Screening); });
    }

    // processEvents lets the screen finish loading before its widgets are read.
    Screen* openQuery() {
        Screen* s = navigator.open(ScreenId::Query);
        QApplication::processEvents();
        return s;
    }

    // Returns the codes in file order, which is the order the last build sorted them in.
    std::vector<std::string> listedCodes() {
        std::vector<std::string> out;
        const auto list = readResultList(dir / "hfcxtbl.tbl");
        for (const auto& r : *list) out.push_back(r.codeText());
        return out;
    }

    // dir and dialogs are declared before navigator, which is built from both, because members are
    // initialized in declaration order.
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
};

// Controls are found by object name (Command1…, Option1…); findChild gives nullptr if no such
// widget exists.
QPushButton* button(Screen* s, int n) { return s->findChild<QPushButton*>(QStringLiteral("Command%1").arg(n)); }
QRadioButton* option(Screen* s, int n) { return s->findChild<QRadioButton*>(QStringLiteral("Option%1").arg(n)); }

TEST_F(QueryScreenTest, LoadedState) {
    Screen* s = openQuery();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("《禾丰》数据分析查询"));
    // Option 1, name order, is chosen on load.
    EXPECT_TRUE(option(s, 1)->isChecked());
    const char* captions[] = {"沪市股票",     "深市股票",     "退出分析查询", "沪市股票查询",
                              "深市股票查询", "深市信号个股", "沪市信号个股"};
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(button(s, i)->text(), QString::fromUtf8(captions[i - 1]));
        EXPECT_TRUE(button(s, i)->isEnabled());
    }
    EXPECT_EQ(button(s, 3)->toolTip(), QStringLiteral("返回主界面"));
    EXPECT_EQ(option(s, 2)->text(), QStringLiteral("涨跌率排列"));
    EXPECT_EQ(option(s, 3)->text(), QStringLiteral("反转数排列"));
    EXPECT_EQ(option(s, 4)->text(), QStringLiteral("量比排列"));
    // The wait label already holds its text but stays hidden until a build starts.
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("Label3"))->text(), QStringLiteral("请稍候！"));
    EXPECT_FALSE(s->findChild<QLabel*>(QStringLiteral("Label3"))->isVisible());
    EXPECT_EQ(s->findChild<QLabel*>(QStringLiteral("Label1"))->text(), QStringLiteral("禾丰数据分析查询"));
    // Each list button's parent is its frame, whose title is read through the title property.
    EXPECT_EQ(button(s, 4)->parentWidget()->property("title").toString(), QStringLiteral("全部个股查询"));
    EXPECT_EQ(button(s, 7)->parentWidget()->property("title").toString(), QStringLiteral("信号个股查询"));
    EXPECT_EQ(button(s, 1)->parentWidget()->property("title").toString(), QStringLiteral("自设条件选股"));
}

// Every control stands where the layout table says; each list button in its frame, the
// markets' buttons from the top in the order 沪 深 京.
TEST_F(QueryScreenTest, ControlsStandWhereTheLayoutTableSays) {
    namespace L = queryLayout;
    Screen* s = openQuery();
    ASSERT_NE(s, nullptr);
    // Returns an empty rect after a failed expectation, so one missing widget does not stop the
    // remaining checks.
    const auto at = [&](const QString& name) {
        auto* w = s->findChild<QWidget*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w ? w->geometry() : QRect();
    };
    // The layout table is in twips; twips::size and twips::rect turn it into the widget geometry
    // compared here.
    EXPECT_EQ(s->size(), twips::size(L::kWindowWidth, L::kWindowHeight));
    const std::pair<const char*, Box> fixed[] = {{"Label1", L::kTitle},      {"Label1_shadow", L::kTitleShadow},
                                                 {"Frame4", L::kOrderFrame}, {"Label3", L::kWait},
                                                 {L::kWatchName, L::kWatch}, {L::kExportName, L::kExport},
                                                 {L::kBackName, L::kBack},   {"Label2", L::kFooter}};
    for (const auto& [name, box] : fixed) EXPECT_EQ(at(QString::fromLatin1(name)), twips::rect(box)) << name;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(option(s, i + 1)->geometry(), twips::rect(L::orderOptionBox(i))) << i;
    for (const L::ListFrame& f : L::kListFrames) {
        auto* frame = s->findChild<QGroupBox*>(QString::fromLatin1(f.name));
        ASSERT_NE(frame, nullptr) << f.name;
        EXPECT_EQ(frame->geometry(), twips::rect(L::boxOf(f))) << f.name;
        EXPECT_EQ(frame->title(), QString::fromUtf8(f.caption));
        // Row 0 is 沪, row 1 深 and row 2 京, and each button sits in its frame at
        // listButtonBox(row).
        for (std::size_t row = 0; row < kMarketCount; ++row) {
            QPushButton* b = button(s, f.perMarket[row].command);
            ASSERT_NE(b, nullptr) << f.perMarket[row].caption;
            EXPECT_EQ(b->parentWidget(), frame);
            EXPECT_EQ(b->geometry(), twips::rect(L::listButtonBox(static_cast<int>(row))));
            EXPECT_EQ(b->text(), QString::fromUtf8(f.perMarket[row].caption));
        }
    }
    auto* jump = s->findChild<JumpPopup*>();
    ASSERT_NE(jump, nullptr);
    EXPECT_EQ(jump->geometry(), twips::rect(L::kJumpList));
}

// The 京市 buttons sit below 沪市 and 深市 in each frame: a Beijing list opens the chart on
// market 3, the Beijing signal list and the screening of Beijing likewise.
TEST_F(QueryScreenTest, BeijingButtonsBesideShanghaiAndShenzhen) {
    // 430047 has a change of 0.30 and 920001 one of 0.10, so change order lists 430047 first. Only
    // 920001 has a signal, on day 111 of 120, which is inside the latest 101.
    auto b = plainDays(5), n = plainDays(120);
    b.back().ChangeRate = 0.30f;
    n.back().ChangeRate = 0.10f;
    b.back().RefPrice = n.back().RefPrice = 10;
    n[110].SignalFlag = 1;
    StoreBuilder(dir.path())
        .name(Market::Beijing, "430047", "诺思兰德")
        .days(Market::Beijing, "430047", b)
        .name(Market::Beijing, "920001", "纬达光电")
        .days(Market::Beijing, "920001", n);
    const struct {
        int shanghai, shenzhen, beijing;
        const char* caption;
    } frames[] = {{4, 5, 8, "京市股票查询"}, {7, 6, 9, "京市信号个股"}, {1, 2, 10, "京市股票"}};
    Screen* s = openQuery();
    for (const auto& f : frames) {
        QPushButton* bj = button(s, f.beijing);
        ASSERT_NE(bj, nullptr) << f.caption;
        EXPECT_EQ(bj->text(), QString::fromUtf8(f.caption));
        EXPECT_EQ(bj->parentWidget(), button(s, f.shanghai)->parentWidget());
        // Inside each frame Shanghai sits above Shenzhen and Shenzhen above Beijing, all within
        // the frame's height.
        EXPECT_GT(bj->geometry().top(), button(s, f.shenzhen)->geometry().bottom());
        EXPECT_GT(button(s, f.shenzhen)->geometry().top(), button(s, f.shanghai)->geometry().bottom());
        EXPECT_LE(bj->geometry().bottom(), bj->parentWidget()->height());
    }

    // Change-rate order first, then the Beijing sorted list.
    option(s, 2)->click();
    button(s, 8)->click();
    QApplication::processEvents();
    ASSERT_NE(navigator.find(ScreenId::Chart), nullptr);
    EXPECT_EQ(listedCodes(), (std::vector<std::string>{"430047", "920001"}));
    // Beijing records carry market 3.
    EXPECT_EQ(readResultList(dir / "hfcxtbl.tbl")->front().market, 3);
    QTest::keyClick(navigator.find(ScreenId::Chart), Qt::Key_Escape);
    QApplication::processEvents();

    // Escape from the chart opens the query screen afresh, so its pointer must be looked up again.
    s = navigator.find(ScreenId::Query);
    ASSERT_NE(s, nullptr);
    button(s, 9)->click();
    QApplication::processEvents();
    EXPECT_EQ(listedCodes(), (std::vector<std::string>{"920001"}));
    QTest::keyClick(navigator.find(ScreenId::Chart), Qt::Key_Escape);
    QApplication::processEvents();

    button(navigator.find(ScreenId::Query), 10)->click();
    QApplication::processEvents();
    auto* screening = dynamic_cast<StandInScreen*>(navigator.find(ScreenId::Screening));
    ASSERT_NE(screening, nullptr);
    EXPECT_EQ(*screening->request<ScreeningRequest>(), ScreeningRequest{Market::Beijing});
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(QueryScreenTest, SortedListOpensTheChartWithButtonsDisabledWhileBuilding) {
    Screen* s = openQuery();
    option(s, 2)->click();
    // Window events run while the list is built: record the screen's state from inside.
    bool sawBuilding = false;
    // A zero-delay timer fires during the build's event processing. At that moment buttons 1 and 7
    // must be disabled while the order options stay usable and the wait label shows.
    QTimer::singleShot(0, s, [&] {
        sawBuilding = !button(s, 1)->isEnabled() && !button(s, 7)->isEnabled() && option(s, 1)->isEnabled() &&
                      s->findChild<QLabel*>(QStringLiteral("Label3"))->isVisible();
        // A new choice of order while the list is built applies to the next list.
        option(s, 1)->click();
    });
    button(s, 4)->click();
    QApplication::processEvents();
    EXPECT_TRUE(sawBuilding);
    // 600003 (0.07) comes before 600001 (0.05) by change rate; 600002 has no day file and is left
    // out, and 600004 follows.
    EXPECT_EQ(listedCodes(), (std::vector<std::string>{"600003", "600001", "600004"}));
    // Opening the chart closes the query screen, and the chart receives the sort key's title with
    // its request.
    EXPECT_EQ(navigator.find(ScreenId::Query), nullptr);
    auto* chart = dynamic_cast<ChartScreen*>(navigator.find(ScreenId::Chart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->request(), ChartRequest{.listSortTitle = "涨跌率"});
    EXPECT_TRUE(dialogs.shown.empty());

    // Back from the chart: the query screen is in its loaded state again.
    QTest::keyClick(navigator.find(ScreenId::Chart), Qt::Key_Escape);
    QApplication::processEvents();
    Screen* again = navigator.find(ScreenId::Query);
    ASSERT_NE(again, nullptr);
    // The reopened screen starts from name order again.
    EXPECT_TRUE(option(again, 1)->isChecked());
    EXPECT_TRUE(button(again, 4)->isEnabled());
}

TEST_F(QueryScreenTest, EmptyListsAreReportedAndTheScreenStaysIdle) {
    // None of these builds lists a stock: the fixture gives Shenzhen no stocks, and Shanghai's
    // only signal lies outside the window.
    const struct {
        int command;
        int order;
        const char* message;
    } cases[] = {
        {5, 1, "没有找到股票"}, {5, 3, "没有找到股票"}, {7, 1, "在最近中没有信号股票"}, {6, 1, "在最近中没有信号股票"}};
    // A one-record old list that each empty build must leave at zero bytes.
    test::writeBytes(dir / "hfcxtbl.tbl", std::vector<std::byte>(23, std::byte{1}));
    for (const auto& c : cases) {
        dialogs.shown.clear();
        Screen* s = openQuery();
        option(s, c.order)->click();
        button(s, c.command)->click();
        QApplication::processEvents();
        ASSERT_EQ(dialogs.shown.size(), 1u) << c.command;
        EXPECT_EQ(dialogs.shown[0].message, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("无股票"));
        // The screen stays open and returns to idle, with its button enabled and the wait label
        // hidden.
        EXPECT_EQ(navigator.find(ScreenId::Query), s);
        EXPECT_TRUE(button(s, c.command)->isEnabled());
        EXPECT_FALSE(s->findChild<QLabel*>(QStringLiteral("Label3"))->isVisible());
        EXPECT_EQ(std::filesystem::file_size(dir / "hfcxtbl.tbl"), 0u);
    }
}

TEST_F(QueryScreenTest, MissingNameTableGivesAnEmptyListWithoutAMessage) {
    // Without the Shenzhen name table the list is empty but no message is shown, unlike the empty
    // lists above; the old list is still truncated.
    std::filesystem::remove(dir / "szname.tbl");
    for (int command : {5, 6}) {
        dialogs.shown.clear();
        // The old list is written again each round, so the truncation is checked for both
        // commands.
        test::writeBytes(dir / "hfcxtbl.tbl", std::vector<std::byte>(23, std::byte{1}));
        Screen* s = openQuery();
        option(s, 2)->click();
        button(s, command)->click();
        QApplication::processEvents();
        EXPECT_TRUE(dialogs.shown.empty()) << command;
        EXPECT_EQ(navigator.find(ScreenId::Query), s);
        EXPECT_TRUE(button(s, command)->isEnabled());
        EXPECT_FALSE(s->findChild<QLabel*>(QStringLiteral("Label3"))->isVisible());
        EXPECT_EQ(std::filesystem::file_size(dir / "hfcxtbl.tbl"), 0u);
    }
}

// Records, at each report, whether the query screen still shows the build.
class StateAtReport final : public Dialogs {
public:
    // parent is the query screen. The build counts as still shown while Command4 is disabled and
    // the wait label is visible.
    void inform(QWidget* parent, const QString& message, const QString&) override {
        messages.push_back(message);
        auto* b = parent->findChild<QPushButton*>(QStringLiteral("Command4"));
        auto* wait = parent->findChild<QLabel*>(QStringLiteral("Label3"));
        buildingShown.push_back(b && wait && !b->isEnabled() && wait->isVisible());
    }
    // The other dialogs answer without effect: confirm accepts, and openFile gives no path.
    bool confirm(QWidget*, const QString&, const QString&) override { return true; }
    QString openFile(QWidget*, const QString&, const QString&) override { return {}; }
    QStringList messages;
    std::vector<bool> buildingShown;
};

TEST_F(QueryScreenTest, EmptyListIsReportedBeforeTheScreenReturnsToIdle) {
    StateAtReport reports;
    // A separate navigator using these dialogs. Only the query screens are registered, since an
    // empty list opens no other screen.
    Navigator nav(dir.path(), reports);
    registerQueryScreens(nav);
    Screen* s = nav.open(ScreenId::Query);
    QApplication::processEvents();
    button(s, 5)->click();
    QApplication::processEvents();
    ASSERT_EQ(reports.messages, QStringList{QStringLiteral("没有找到股票")});
    // The report came while the build was still shown; only afterwards does the screen return to
    // idle.
    EXPECT_TRUE(reports.buildingShown[0]);
    EXPECT_TRUE(button(s, 5)->isEnabled());
    EXPECT_FALSE(s->findChild<QLabel*>(QStringLiteral("Label3"))->isVisible());
}

TEST_F(QueryScreenTest, SignalListOpensTheChart) {
    auto days = plainDays(120);
    // Replaces 600003's days with 120 days and a flag on day 31, inside the latest 101, which
    // makes it the only signal stock.
    days[30].SignalFlag = 1;
    StoreBuilder(dir.path()).days(Market::Shanghai, "600003", days);
    Screen* s = openQuery();
    button(s, 7)->click();
    QApplication::processEvents();
    EXPECT_EQ(listedCodes(), (std::vector<std::string>{"600003"}));
    EXPECT_NE(navigator.find(ScreenId::Chart), nullptr);
}

TEST_F(QueryScreenTest, ScreeningButtonsAndEscEnterScreening) {
    const struct {
        int command;  // 0: Esc
        Market market;
    } cases[] = {{1, Market::Shanghai}, {2, Market::Shenzhen}, {0, Market::Shanghai}};
    for (const auto& c : cases) {
        Screen* s = openQuery();
        if (c.command == 0)
            QTest::keyClick(s, Qt::Key_Escape);
        else
            button(s, c.command)->click();
        QApplication::processEvents();
        EXPECT_EQ(navigator.find(ScreenId::Query), nullptr);
        auto* screening = dynamic_cast<StandInScreen*>(navigator.find(ScreenId::Screening));
        ASSERT_NE(screening, nullptr);
        // Esc leads to Shanghai screening, the same as button 1.
        EXPECT_EQ(*screening->request<ScreeningRequest>(), ScreeningRequest{c.market});
        navigator.close(screening);
    }
}

// The query screen is opened afresh on the chart's exit: the sort key's title of the list it
// built travels with the chart and comes back for the export, across a jump to one stock too.
TEST_F(QueryScreenTest, TheSortTitleComesBackFromTheChartForTheExport) {
    // Queues the path the file dialog will answer, clicks export and returns the first line.
    // getline stops at \n, so the line keeps its \r.
    const auto exportedHeader = [&](const char* file) {
        Screen* query = navigator.find(ScreenId::Query);
        EXPECT_NE(query, nullptr);
        if (!query) return std::string();
        dialogs.fileAnswers.push_back(QString::fromStdString((dir / file).string()));
        query->findChild<QPushButton*>(QStringLiteral("CommandExport"))->click();
        std::ifstream in(dir / file, std::ios::binary);
        std::string header;
        std::getline(in, header);
        return header;
    };
    const auto leaveChart = [&] {
        Screen* chart = navigator.find(ScreenId::Chart);
        ASSERT_NE(chart, nullptr);
        QTest::keyClick(chart, Qt::Key_Escape);
        QApplication::processEvents();
    };

    Screen* s = openQuery();
    option(s, 2)->click();  // 涨跌率排列
    button(s, 4)->click();
    QApplication::processEvents();
    leaveChart();
    // The header names the sort key after the name column, taken from the list built before the
    // chart was opened.
    EXPECT_EQ(exportedHeader("rate.csv"), "\xEF\xBB\xBF市场,代码,名称,涨跌率,日期,收盘,涨跌幅\r");

    // A stock typed on the query screen opens on its own; the list and its title stay.
    s = navigator.find(ScreenId::Query);
    // Typing a code on the screen opens the jump popup, and Return opens the chart on that one
    // stock.
    QTest::keyClicks(s, QStringLiteral("600001"));
    auto* popup = s->findChild<JumpPopup*>(QStringLiteral("JumpPopup"));
    ASSERT_TRUE(popup && popup->isVisible());
    QTest::keyClick(popup->input(), Qt::Key_Return);
    QApplication::processEvents();
    auto* chart = dynamic_cast<ChartScreen*>(navigator.find(ScreenId::Chart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->request().stock, (ChartStock{Market::Shanghai, "600001"}));
    leaveChart();
    EXPECT_EQ(exportedHeader("jumped.csv"), "\xEF\xBB\xBF市场,代码,名称,涨跌率,日期,收盘,涨跌幅\r");

    // A list in name order has no sort column.
    button(navigator.find(ScreenId::Query), 4)->click();
    QApplication::processEvents();
    leaveChart();
    // The reopened query screen is back on name order, so this list has no sort column.
    EXPECT_EQ(exportedHeader("names.csv"), "\xEF\xBB\xBF市场,代码,名称,日期,收盘,涨跌幅\r");
}

TEST_F(QueryScreenTest, BackToTheMainMenu) {
    Screen* s = openQuery();
    // Button 3 closes the query screen and opens the main menu.
    button(s, 3)->click();
    QApplication::processEvents();
    EXPECT_EQ(navigator.find(ScreenId::Query), nullptr);
    EXPECT_NE(navigator.find(ScreenId::MainMenu), nullptr);
}

}  // namespace
}  // namespace hf
