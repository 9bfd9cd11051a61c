/*
 * Drives the ledger screens as a user would and checks what they show and store. The LedgerScreens
 * fixture gives each test a temporary data folder holding four stock names, scripted dialogs that
 * answer confirmations and record every message, and a Navigator with the shell and ledger screens
 * registered. Screens are opened by clicking buttons of the investment menu. Typing goes through
 * typeAndLeave, which sends the focus-out the screens react to, or through QTest keys where focus
 * events must be absent. Results are read from box texts, grid models and recorded messages, and
 * from the ledger through fresh LedgerDb handles after each action; standalone tests cover
 * ScreenRows, the fund chart drawing and the analysis overview.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <functional>
#include <span>
#include <tuple>

#include "base/numbers.h"
#include "jump/screens/jump_popup.h"
#include "ledger/cash_entry.h"
#include "ledger/ledger.h"
#include "ledger/ledger_fixture.h"
#include "ledger/render/fund_chart_layout.h"
#include "ledger/render/fund_chart_picture.h"
#include "ledger/screens/analysis_layout.h"
#include "ledger/screens/analysis_screen.h"
#include "ledger/screens/cash_layout.h"
#include "ledger/screens/fee_settings_layout.h"
#include "ledger/screens/fund_chart_screen.h"
#include "ledger/screens/ledger_widgets.h"
#include "ledger/screens/trades_layout.h"
#include "ledger/screens/trades_screen.h"
#include "ledger/trade_entry.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen.h"
#include "shell/screen_requests.h"
#include "support/screen_controls.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::child;
using test::click;

// Types into a box and leaves it, as the user tabbing on would.
void typeAndLeave(QWidget* screen, const char* name, const QString& text) {
    // The text is set directly and then a FocusOut with the tab reason is sent; the screens act on
    // a box when it is left, so without the event nothing they compute from the box would change.
    auto* box = child<QLineEdit>(screen, QString::fromLatin1(name));
    box->setText(text);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(box, &out);
}

// Reads the text of a box found by its object name.
QString textOf(QWidget* screen, const char* name) {
    return child<QLineEdit>(screen, QString::fromLatin1(name))->text();
}

class LedgerScreens : public ::testing::Test {
protected:
    // The names put 000001 in both markets, which the market-choice tests need, 000002 only in
    // Shenzhen and 600000 only in Shanghai.
    void SetUp() override {
        registerShellScreens(navigator);
        registerLedgerScreens(navigator);
        test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
        test::addName(dir.path(), Market::Shanghai, "000001", "上证指数");
        test::addName(dir.path(), Market::Shenzhen, "000001", "平安银行");
        test::addName(dir.path(), Market::Shenzhen, "000002", "万科Ａ");
    }
    // Opens a new handle on the ledger each call; used within one statement, the handle lives
    // until that statement ends, so each check reads what the screens had stored by then.
    std::unique_ptr<ledger::LedgerDb> db() { return std::move(*ledger::LedgerDb::open(dir.path())); }
    // Opens the investment menu and clicks one of its buttons, then returns the screen with the
    // given id, or null when that screen did not stay open.
    Screen* openFromMenu(const char* button, ScreenId id) {
        Screen* menu = navigator.open(ScreenId::InvestMenu);
        click(menu, button);
        return navigator.find(id);
    }

    // Members are built in declaration order, so dir and dialogs exist before navigator is built
    // from them and still exist when it is destroyed.
    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
};

// Each ledger grid's captions are those of its stored columns in the one column table, in the
// grid's order, and read as the screens have always shown them.
TEST_F(LedgerScreens, GridCaptionsComeFromTheColumnTables) {
    namespace s = ledger::schema;
    // For each screen: the menu button that opens it, its id, its column table, its grid columns'
    // names in order, and the captions the grid must show.
    const struct {
        const char* button;
        ScreenId id;
        std::span<const ledger::ColumnInfo> table;
        std::span<const char* const> shown;
        QStringList captions;
    } cases[] = {
        {"Command1",
         ScreenId::Trades,
         s::trades::kColumns,
         s::trades::kGridColumns,
         {"股票名称", "交易类型", "交易日期", "交易数量/股", "金额", "交易单价"}},
        {"Command2",
         ScreenId::Cash,
         s::movements::kColumns,
         s::movements::kGridColumns,
         {"存取日期", "金额", "存取类型"}},
        {"Command3",
         ScreenId::Analysis,
         s::holdings::kColumns,
         s::holdings::kGridColumns,
         {"股票编号", "股票名称", "在手数量", "成本价", "投资金额", "收盘价", "市值", "止损价位", "获利率", "预警价位",
          "零成本股数"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh navigator for each case, since opening a ledger screen closes the menu.
        Navigator nav{dir.path(), dialogs};
        registerShellScreens(nav);
        registerLedgerScreens(nav);
        click(nav.open(ScreenId::InvestMenu), c.button);
        Screen* screen = nav.find(c.id);
        ASSERT_NE(screen, nullptr);
        auto* model = child<QTableView>(screen, QStringLiteral("DBGrid1"))->model();
        // The grid column names and the expected captions must match in count before they are
        // compared one by one.
        ASSERT_EQ(c.shown.size(), static_cast<size_t>(c.captions.size()));
        for (size_t i = 0; i < c.shown.size(); ++i) {
            const QString caption = model->headerData(static_cast<int>(i), Qt::Horizontal).toString();
            // Each caption is checked both against the column table's heading and against the
            // literal list, so a change to either source shows.
            EXPECT_EQ(caption, QString::fromUtf8(ledger::findColumn(c.table, c.shown[i])->gridHeading()));
            EXPECT_EQ(caption, c.captions[static_cast<qsizetype>(i)]);
        }
    }
}

// The trade grid's cells read as the export's of the same row: a buy at 4.285 keeps its three
// decimals, found by its grid column's name.
TEST_F(LedgerScreens, GridColumnsByNameAndCellsAsExported) {
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "100000"}).ok());
    // 3000 shares at 4.285 with fees of 5.13, in Shanghai, paid from the 100000 deposit.
    const ledger::TradeRequest buy{ledger::Side::Buy, "20240102", "600000", Market::Shanghai, "3000", "4.285", "5.13"};
    ASSERT_TRUE(ledger::enterTrade(*db(), dir.path(), buy).ok());
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    ASSERT_NE(s, nullptr);
    auto* model = child<QTableView>(s, QStringLiteral("DBGrid1"))->model();
    using C = ledger::TradesGridColumn;
    // Reads row 0 at the column that gridIndex gives for a grid column name, so the test does not
    // depend on column numbers.
    const auto cell = [&](C c) { return model->index(0, ledger::gridIndex(c)).data().toString(); };
    EXPECT_EQ(cell(C::Price), QStringLiteral("4.285"));
    EXPECT_EQ(cell(C::Quantity), QStringLiteral("3000"));
    EXPECT_EQ(cell(C::Date), QStringLiteral("20240102"));
    EXPECT_EQ(cell(C::Type), QStringLiteral("买入"));
    // The column count is one past Price's index, so Price is the trade grid's last column.
    EXPECT_EQ(model->columnCount(), ledger::gridIndex(C::Price) + 1);

    Screen* analysis = openFromMenu("Command3", ScreenId::Analysis);
    ASSERT_NE(analysis, nullptr);
    auto* holdings = child<QTableView>(analysis, QStringLiteral("DBGrid1"))->model();
    using H = ledger::HoldingsGridColumn;
    // Realized is likewise the last column of the holdings grid.
    EXPECT_EQ(holdings->columnCount(), ledger::gridIndex(H::Realized) + 1);
    EXPECT_EQ(holdings->headerData(ledger::gridIndex(H::Floating), Qt::Horizontal).toString(),
              QStringLiteral("浮动盈亏"));
    EXPECT_EQ(holdings->headerData(ledger::gridIndex(H::Realized), Qt::Horizontal).toString(),
              QStringLiteral("已实现盈亏"));
    // The analysis grid shows the holding that the buy made.
    EXPECT_EQ(holdings->index(0, ledger::gridIndex(H::Code)).data().toString(), QStringLiteral("600000"));
}

// Builds deposit rows with the given rowids; each row's date and amount are derived from its id,
// and the balance is 0.
std::vector<ledger::CashMovement> movementsWithRowids(const std::vector<std::int64_t>& rowids) {
    std::vector<ledger::CashMovement> rows;
    for (auto id : rowids) rows.push_back({id, "2024010" + std::to_string(id), "存", 1.0 * id, 0});
    return rows;
}

// Read again, the rows keep the current row on the stored row it showed, or on the next one
// after it when that row is gone; with none current, the first.
TEST(ScreenRowsRead, TheCurrentRowFollowsItsStoredRow) {
    // Each case gives the rowids shown before, the position made current, the rowids after the new
    // read, and the position expected; −1 means no current row.
    const struct {
        std::vector<std::int64_t> before;
        int current;
        std::vector<std::int64_t> after;
        int expected;
    } cases[] = {
        {{}, -1, {1, 2}, 0},       {{1, 2, 3}, 1, {1, 2, 3, 4}, 1}, {{1, 2, 3}, 1, {1, 3}, 1},
        {{1, 2, 3}, 2, {1, 2}, 1}, {{1, 2}, 2, {1, 2, 3}, 0},       {{1, 2}, 0, {}, -1},
        {{4, 9}, 1, {2, 4, 9}, 2}, {{1, 5}, 1, {1, 2, 6}, 2},
    };
    // In the case of {4, 9} at position 1, rowid 9 is current and is found at index 2 among {2, 4,
    // 9}. In the case of {1, 5} at position 1, rowid 5 is gone, so rowid 6, the next after it,
    // becomes current at index 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before.size() << " rows, current " << c.current);
        // No parent object, so the rows stand alone without a screen.
        ScreenRows<ledger::CashMovement> rows(nullptr);
        rows.replace(movementsWithRowids(c.before));
        // moveTo comes before the signals are connected, so only the replace below is counted.
        rows.moveTo(c.current);
        int currentSignals = 0;
        int rowsSignals = 0;
        QObject::connect(&rows, &ShownRows::currentChanged, [&] { ++currentSignals; });
        QObject::connect(&rows, &ShownRows::rowsChanged, [&] { ++rowsSignals; });
        rows.replace(movementsWithRowids(c.after));
        EXPECT_EQ(rows.position(), c.expected);
        // With no current row, current() is null and 0 stands for its rowid.
        EXPECT_EQ(rows.current() ? rows.current()->rowid : 0,
                  c.expected < 0 ? 0 : c.after[static_cast<size_t>(c.expected)]);
        // replace signals once for the current row and once for the rows, even where the position
        // stays the same, as when a row is appended after the current one.
        EXPECT_EQ(currentSignals, 1);
        EXPECT_EQ(rowsSignals, 1);
    }
}

// The navigator bar moves within the rows and never past their ends; the boxes of the trade
// screen show the row it stands on.
TEST_F(LedgerScreens, NavigatorBarMovesAndTheBoxesFollow) {
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "100000"}).ok());
    // Three buys of 100, 200 and 300 shares on three dates, so each row has its own date and
    // quantity.
    for (const auto& [date, quantity] : {std::pair{"20240102", 100}, {"20240103", 200}, {"20240104", 300}})
        ASSERT_TRUE(
            ledger::enterTrade(*db(), dir.path(), test::tradeEntry(1, "600000", quantity, 10, 5, 1, date)).ok());
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    ASSERT_NE(s, nullptr);
    auto* grid = child<QTableView>(s, QStringLiteral("DBGrid1"));
    // Each step gives a navigator button and the date and quantity of the row it must land on;
    // Next on the last row and Previous on the first stay where they are.
    const struct {
        const char* button;
        const char* date;
        const char* quantity;
    } steps[] = {{"Last", "20240104", "300"},  {"Next", "20240104", "300"},     {"Previous", "20240103", "200"},
                 {"First", "20240102", "100"}, {"Previous", "20240102", "100"}, {"Next", "20240103", "200"}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.button);
        click(s, step.button);
        EXPECT_EQ(textOf(s, "Text1"), QString::fromLatin1(step.date));
        EXPECT_EQ(textOf(s, "Text3"), QString::fromLatin1(step.quantity));
        EXPECT_EQ(textOf(s, "Text8"), QStringLiteral("买入"));
        // The grid's current row moves with the bar: the date in its date column matches the date
        // box.
        EXPECT_EQ(grid->model()
                      ->index(grid->currentIndex().row(), ledger::gridIndex(ledger::TradesGridColumn::Date))
                      .data()
                      .toString(),
                  QString::fromLatin1(step.date));
    }
    // A row chosen in the grid shows in the boxes as well.
    grid->selectRow(2);
    // Row 2 is the third buy, dated 20240104.
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("20240104"));
}

// Every control of the ledger screens stands where its screen's layout table puts it,
// with the caption the table gives.
TEST_F(LedgerScreens, ControlsStandWhereTheLayoutTablesSay) {
    namespace A = ledger::analysisLayout;
    namespace T = ledger::tradesLayout;
    namespace C = ledger::cashLayout;
    namespace F = ledger::feeSettingsLayout;
    // Geometry of a named child, compared with the layout tables' twips converted by twips::rect.
    const auto at = [](QWidget* screen, const QString& name) { return child<QWidget>(screen, name)->geometry(); };
    // The caption comes from a label when one has the name, and otherwise from a button.
    const auto caption = [](QWidget* screen, const QString& name) {
        auto* label = screen->findChild<QLabel*>(name);
        return label ? label->text() : screen->findChild<QAbstractButton*>(name)->text();
    };

    Screen* analysis = openFromMenu("Command3", ScreenId::Analysis);
    ASSERT_NE(analysis, nullptr);
    // Both rows of label-and-box pairs in the analysis overview; each entry gives the label's and
    // the box's numbers, their positions and the label's caption.
    for (const auto* rows : {&A::kProfitRow, &A::kTotalsRow})
        for (const auto& row : *rows) {
            const QString label = QStringLiteral("Label%1").arg(row.label);
            EXPECT_EQ(at(analysis, label), twips::rect(row.labelBox)) << row.label;
            EXPECT_EQ(caption(analysis, label), QString::fromUtf8(row.caption));
            EXPECT_EQ(at(analysis, QStringLiteral("Text%1").arg(row.text)), twips::rect(row.box)) << row.text;
        }
    // The labels of the holding row are checked for position only.
    for (const auto& h : A::kHoldingRow)
        EXPECT_EQ(at(analysis, QStringLiteral("Label%1").arg(h.label)), twips::rect(h.box));
    for (const auto& b : A::kButtons) {
        EXPECT_EQ(at(analysis, QStringLiteral("Command%1").arg(b.command)), twips::rect(b.box)) << b.command;
        EXPECT_EQ(caption(analysis, QStringLiteral("Command%1").arg(b.command)), QString::fromUtf8(b.caption));
    }
    EXPECT_EQ(at(analysis, QStringLiteral("Frame1")), twips::rect(A::kOverview));
    EXPECT_EQ(at(analysis, QStringLiteral("DBGrid1")), twips::rect(A::kGrid));
    // Closes the analysis screen before the next screen is opened from the menu.
    click(analysis, "Command4");

    Screen* trades = openFromMenu("Command1", ScreenId::Trades);
    ASSERT_NE(trades, nullptr);
    for (size_t i = 0; i < std::size(T::kEntryRows); ++i) {
        const auto& row = T::kEntryRows[i];
        // Entry rows stack down from kEntryTop by kEntryStep, and all boxes share one x, width and
        // height; row 2, for example, stands at kEntryTop + 2 × kEntryStep.
        const int y = T::kEntryTop + T::kEntryStep * static_cast<int>(i);
        EXPECT_EQ(at(trades, QStringLiteral("Text%1").arg(row.text)),
                  twips::rect(T::kEntryBoxX, y, T::kEntryBoxWidth, T::kEntryBoxHeight))
            << row.text;
        EXPECT_EQ(caption(trades, QString::fromLatin1(row.label)), QString::fromUtf8(row.caption));
    }
    // Command1 to Command5 stand in one row, each kButtonStep to the right of the one before.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(at(trades, QStringLiteral("Command%1").arg(i + 1)),
                  twips::rect(T::kButtonX + T::kButtonStep * i, T::kButtonY, T::kButtonWidth, T::kButtonHeight));
    EXPECT_EQ(at(trades, QStringLiteral("Frame1")), twips::rect(T::kMarketFrame));
    EXPECT_EQ(at(trades, QStringLiteral("Option2")), twips::rect(T::kShenzhenOption));
    EXPECT_EQ(at(trades, QStringLiteral("DBGrid1")), twips::rect(T::kGrid));
    click(trades, "Command5");

    Screen* cash = openFromMenu("Command2", ScreenId::Cash);
    ASSERT_NE(cash, nullptr);
    for (size_t i = 0; i < std::size(C::kEntryRows); ++i) {
        const auto& row = C::kEntryRows[i];
        const int y = C::kEntryTop + C::kEntryStep * static_cast<int>(i);
        // On the cash screen row.text is the box's full object name, not a number to append to
        // Text.
        EXPECT_EQ(at(cash, QString::fromLatin1(row.text)),
                  twips::rect(C::kEntryBoxX, y, C::kEntryBoxWidth, C::kEntryBoxHeight))
            << row.text;
        EXPECT_EQ(caption(cash, QString::fromLatin1(row.label)), QString::fromUtf8(row.caption));
    }
    EXPECT_EQ(at(cash, QStringLiteral("DBGrid1")), twips::rect(C::kGrid));
    EXPECT_EQ(at(cash, QStringLiteral("LabelReconcile")), twips::rect(C::kReconcile));
    click(cash, "Command5");

    Screen* fees = openFromMenu("Command5", ScreenId::FeeSettings);
    ASSERT_NE(fees, nullptr);
    // The fee screen's window size is also set by its table.
    EXPECT_EQ(fees->size(), twips::size(F::kWindowWidth, F::kWindowHeight));
    EXPECT_EQ(at(fees, QStringLiteral("Label1")), twips::rect(F::kTitle));
    EXPECT_EQ(caption(fees, QStringLiteral("Label1")), QString::fromUtf8(F::kTitleText));
    for (const auto& row : F::kSettingRows) {
        const QString label = QStringLiteral("Label%1").arg(row.label);
        // Each caption stands kCaptionBelowTop below the top of its row's box, at the captions'
        // own x.
        EXPECT_EQ(at(fees, label),
                  twips::rect(F::kCaptionX, row.y + F::kCaptionBelowTop, F::kCaptionWidth, F::kCaptionHeight))
            << row.label;
        EXPECT_EQ(caption(fees, label), QString::fromUtf8(row.caption));
        EXPECT_EQ(at(fees, QStringLiteral("Text%1").arg(row.text)),
                  twips::rect(F::kBoxX, row.y, F::kBoxWidth, F::kBoxHeight))
            << row.text;
    }
    EXPECT_EQ(at(fees, QStringLiteral("Label4")), twips::rect(F::kNote));
    EXPECT_EQ(caption(fees, QStringLiteral("Label4")), QString::fromUtf8(F::kNoteText));
    // The save and exit buttons, each with its position and caption.
    for (const auto& [name, box, text] :
         {std::tuple{"Command1", F::kSave, F::kSaveCaption}, std::tuple{"Command2", F::kExit, F::kExitCaption}}) {
        EXPECT_EQ(at(fees, QString::fromLatin1(name)), twips::rect(box)) << name;
        EXPECT_EQ(caption(fees, QString::fromLatin1(name)), QString::fromUtf8(text));
    }
}

TEST_F(LedgerScreens, TradeEntryBuyAndSellWithMarketChoice) {
    // 10000 in cash: enough for the buy below, and the base of the balances checked after it.
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "10000"}).ok());
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("交易记录"));
    // Opening the trades screen closes the menu.
    EXPECT_EQ(navigator.find(ScreenId::InvestMenu), nullptr);
    auto* grid = child<QTableView>(s, QStringLiteral("DBGrid1"));
    EXPECT_EQ(grid->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("交易数量/股"));
    EXPECT_EQ(textOf(s, "Text3"), QStringLiteral("0"));
    // Save stays disabled until an entry is started.
    EXPECT_FALSE(child<QPushButton>(s, QStringLiteral("Command3"))->isEnabled());

    click(s, "Command1");  // 买入
    // Starting a buy fills the date box with today's date.
    EXPECT_EQ(textOf(s, "Text1"), QString::fromStdString(TodayText()));
    // A date with dashes is refused with the message asking for digits.
    typeAndLeave(s, "Text1", QStringLiteral("2003-01-02"));
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("日期格式为：年月日的数字，如：20020208，请用数字表示")});
    dialogs.shown.clear();
    // A four-digit date passes this check with no message.
    typeAndLeave(s, "Text1", QStringLiteral("2003"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(textOf(s, "Text8"), QStringLiteral("买入"));
    // While an entry is open the grid takes no input; it is enabled again once the entry is saved.
    EXPECT_FALSE(grid->isEnabled());
    typeAndLeave(s, "Text1", QStringLiteral("20240102"));
    typeAndLeave(s, "Text2", QStringLiteral("600000"));
    // Leaving the code box looks up the name: 600000 is only in Shanghai, so no market choice is
    // asked.
    EXPECT_EQ(textOf(s, "Text7"), QStringLiteral("浦发银行"));
    typeAndLeave(s, "Text3", QStringLiteral("100"));
    typeAndLeave(s, "Text4", QStringLiteral("12.5"));
    // An empty fee box gets its own message when left.
    typeAndLeave(s, "Text5", QString());
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("请用数字表示交易费用")});
    typeAndLeave(s, "Text5", QStringLiteral("5"));
    // Text6 is the buy's total: 100 × 12.5 + 5 fees = 1255.
    EXPECT_EQ(textOf(s, "Text6"), QStringLiteral("1255"));
    click(s, "Command3");  // 保存, confirmed
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("保存后将不能更改，你确认吗？"));
    EXPECT_EQ(grid->model()->rowCount(), 1);
    EXPECT_TRUE(grid->isEnabled());
    // After the save the code box is read-only again.
    EXPECT_TRUE(child<QLineEdit>(s, QStringLiteral("Text2"))->isReadOnly());
    EXPECT_EQ(textOf(s, "Text6"), QStringLiteral("1255"));
    // The buy is paid from the 10000 deposit, leaving 10000 − 1255 = 8745 as the single value of
    // jy_ye.
    EXPECT_EQ(test::columnOf(*db(), "jyzjb", "jy_ye"), std::vector<std::string>{"8745"});

    // A code in both markets waits for the choice.
    click(s, "Command2");  // 卖出
    // 000001 has a name in both markets, so Frame1 opens with one option for each, and the buttons
    // that would end the entry are disabled.
    typeAndLeave(s, "Text2", QStringLiteral("000001"));
    auto* frame = child<QFrame>(s, QStringLiteral("Frame1"));
    EXPECT_TRUE(frame->isVisible());
    EXPECT_EQ(child<QRadioButton>(s, QStringLiteral("Option1"))->text(), QStringLiteral("上证指数"));
    EXPECT_EQ(child<QRadioButton>(s, QStringLiteral("Option2"))->text(), QStringLiteral("平安银行"));
    EXPECT_FALSE(child<QPushButton>(s, QStringLiteral("Command5"))->isEnabled());
    EXPECT_FALSE(child<QPushButton>(s, QStringLiteral("Command3"))->isEnabled());
    // Confirming with no option chosen leaves the choice waiting.
    click(s, "Command6");
    EXPECT_TRUE(frame->isVisible());
    child<QRadioButton>(s, QStringLiteral("Option2"))->setChecked(true);
    click(s, "Command6");
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(textOf(s, "Text7"), QStringLiteral("平安银行"));
    EXPECT_EQ(static_cast<TradesScreen*>(s)->tradeMarket(), Market::Shenzhen);

    // While the choice waits, a code of one market settles it with that stock's name.
    click(s, "Command4");  // 放弃
    click(s, "Command1");  // 买入
    typeAndLeave(s, "Text2", QStringLiteral("000001"));
    ASSERT_TRUE(frame->isVisible());
    // Typing a code found in only one market closes the waiting frame and takes that market.
    typeAndLeave(s, "Text2", QStringLiteral("600000"));
    EXPECT_FALSE(frame->isVisible());
    EXPECT_EQ(textOf(s, "Text7"), QStringLiteral("浦发银行"));
    EXPECT_EQ(static_cast<TradesScreen*>(s)->tradeMarket(), Market::Shanghai);
    // With the choice settled, save, abandon and exit are enabled again.
    for (const char* b : {"Command3", "Command4", "Command5"})
        EXPECT_TRUE(child<QPushButton>(s, QString::fromLatin1(b))->isEnabled()) << b;
    // The buy is abandoned and a sell is started on the Shenzhen 000001.
    click(s, "Command4");
    click(s, "Command2");  // 卖出
    typeAndLeave(s, "Text2", QStringLiteral("000001"));
    child<QRadioButton>(s, QStringLiteral("Option2"))->setChecked(true);
    click(s, "Command6");

    // Unknown code: message, empty box, name kept.
    typeAndLeave(s, "Text2", QStringLiteral("00000"));
    // A code with no name empties the box but keeps the name of the last code found.
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("输入的股票代码可能有误,没有找到相应的股票"));
    EXPECT_EQ(textOf(s, "Text2"), QString());
    EXPECT_EQ(textOf(s, "Text7"), QStringLiteral("平安银行"));

    // A sell of more shares than held is refused; the screen goes back to browse.
    typeAndLeave(s, "Text2", QStringLiteral("600000"));
    typeAndLeave(s, "Text3", QStringLiteral("200"));
    typeAndLeave(s, "Text4", QStringLiteral("15"));
    typeAndLeave(s, "Text5", QStringLiteral("3"));
    // A sell's total is quantity × price less fees: 200 × 15 − 3 = 2997.
    EXPECT_EQ(textOf(s, "Text6"), QStringLiteral("2997"));
    click(s, "Command3");
    // Only 100 shares of 600000 were bought, so selling 200 is refused.
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("持股不足，无法卖出"));
    // No trade row was added.
    EXPECT_EQ(grid->model()->rowCount(), 1);
    // The entry stays open with everything as typed, to be corrected.
    EXPECT_FALSE(child<QPushButton>(s, QStringLiteral("Command1"))->isEnabled());
    EXPECT_TRUE(child<QPushButton>(s, QStringLiteral("Command3"))->isEnabled());
    for (auto [box, text] : {std::pair{"Text2", "600000"},
                             {"Text3", "200"},
                             {"Text4", "15"},
                             {"Text5", "3"},
                             {"Text6", "2997"},
                             {"Text8", "卖出"}})
        EXPECT_EQ(textOf(s, box), QString::fromUtf8(text)) << box;

    // Corrected to the 100 shares held, the sell is posted.
    typeAndLeave(s, "Text3", QStringLiteral("100"));
    typeAndLeave(s, "Text4", QStringLiteral("15"));
    typeAndLeave(s, "Text5", QStringLiteral("3"));
    click(s, "Command3");
    // The corrected sell posts, as a second grid row.
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(textOf(s, "Text8"), QStringLiteral("卖出"));
    EXPECT_EQ(test::columnOf(*db(), "jygpb", "jy_type"), (std::vector<std::string>{"买入", "卖出"}));
    // The sell adds 100 × 15 − 3 = 1497 to 8745, giving 10242.
    EXPECT_EQ(test::columnOf(*db(), "jyzjb", "jy_ye"), std::vector<std::string>{"10242"});

    // Abandon asks, then drops the entry.
    click(s, "Command1");
    // The next confirmation is answered no, so the first abandon keeps the entry; the second click
    // asks again and drops it.
    dialogs.confirmAnswers = {false};
    click(s, "Command4");
    EXPECT_TRUE(child<QPushButton>(s, QStringLiteral("Command4"))->isEnabled());
    click(s, "Command4");
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("你确认放弃吗"));
    EXPECT_TRUE(child<QPushButton>(s, QStringLiteral("Command1"))->isEnabled());

    // A navigator move during an entry asks first; only a confirmed move drops the entry.
    click(s, "Command1");
    typeAndLeave(s, "Text2", QStringLiteral("600000"));
    typeAndLeave(s, "Text3", QStringLiteral("100"));
    typeAndLeave(s, "Text4", QStringLiteral("10"));
    dialogs.shown.clear();
    dialogs.confirmAnswers = {false};
    // The move to the first row is declined, so the entry stays open with its quantity.
    click(s, "First");
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("放弃当前输入吗")});
    EXPECT_TRUE(child<QPushButton>(s, QStringLiteral("Command3"))->isEnabled());
    EXPECT_EQ(textOf(s, "Text3"), QStringLiteral("100"));
    // Asked again, the move goes ahead: the entry is dropped, nothing is stored and the balance
    // stays at 10242.
    click(s, "First");
    EXPECT_FALSE(child<QPushButton>(s, QStringLiteral("Command3"))->isEnabled());
    EXPECT_EQ(grid->model()->rowCount(), 2);
    EXPECT_EQ(test::columnOf(*db(), "jyzjb", "jy_ye"), std::vector<std::string>{"10242"});

    // Leaving during an entry stores nothing.
    click(s, "Command1");
    // Exit during a new buy closes the screen and reopens the menu; the trade table still has its
    // two rows.
    click(s, "Command5");
    EXPECT_NE(navigator.find(ScreenId::InvestMenu), nullptr);
    EXPECT_EQ(navigator.find(ScreenId::Trades), nullptr);
    EXPECT_EQ(test::tableRows(*db(), "jygpb").size(), 2u);
}

// Tab from the code box goes on to the quantity: the boxes the user never types into (name,
// total, type) are skipped, so what is typed next does not vanish into a read-only box.
TEST_F(LedgerScreens, TabSkipsTheBoxesThatAreNeverEditable) {
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    ASSERT_NE(s, nullptr);
    // Boxes the user types into take tab focus; the name, total and type boxes do not.
    for (const char* name : {"Text1", "Text2", "Text3", "Text4", "Text5"})
        EXPECT_TRUE(child<QLineEdit>(s, QString::fromLatin1(name))->focusPolicy() & Qt::TabFocus) << name;
    for (const char* name : {"Text6", "Text7", "Text8"})
        EXPECT_FALSE(child<QLineEdit>(s, QString::fromLatin1(name))->focusPolicy() & Qt::TabFocus) << name;
}

// During an entry the code box has the jump list: pinyin initials find the stock and Enter takes
// code, market and name at once, so a code of both markets asks nothing. Outside an entry,
// typing opens the jump list with its own input and Enter the chart, which returns here.
TEST_F(LedgerScreens, JumpListFillsTheCodeBoxAndOpensTheChart) {
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "10000"}).ok());
    // The chart id is registered with a StandInScreen, which keeps the request it is opened with.
    navigator.registerScreen(ScreenId::Chart,
                             [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Chart); });
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    ASSERT_NE(s, nullptr);
    s->activateWindow();
    auto* popup = child<JumpPopup>(s, QStringLiteral("JumpPopupCode"));
    auto* code = child<QLineEdit>(s, QStringLiteral("Text2"));
    // Outside an entry the code box is read-only: the keys neither show the popup nor reach the
    // box.
    QTest::keyClicks(code, QStringLiteral("pa"));
    EXPECT_FALSE(popup->isVisible());  // read-only outside an entry
    EXPECT_EQ(code->text(), QString());

    click(s, "Command1");  // 买入
    // The initials payh match a single name, the Shenzhen 000001.
    QTest::keyClicks(code, QStringLiteral("payh"));
    ASSERT_TRUE(popup->isVisible());
    ASSERT_EQ(popup->list()->count(), 1);
    // Return takes the code, the market and the name together.
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(code->text(), QStringLiteral("000001"));
    EXPECT_EQ(textOf(s, "Text7"), QStringLiteral("平安银行"));
    EXPECT_EQ(static_cast<TradesScreen*>(s)->tradeMarket(), Market::Shenzhen);
    // Leaving the box with the same code asks nothing, because the market was already taken from
    // the list.
    typeAndLeave(s, "Text2", QStringLiteral("000001"));  // the box left: no question
    EXPECT_FALSE(child<QFrame>(s, QStringLiteral("Frame1"))->isVisible());
    typeAndLeave(s, "Text3", QStringLiteral("100"));
    typeAndLeave(s, "Text4", QStringLiteral("10"));
    typeAndLeave(s, "Text5", QStringLiteral("5"));
    click(s, "Command3");  // 保存, confirmed
    EXPECT_EQ(test::columnOf(*db(), "gpclb", "gp_mc"), std::vector<std::string>{"平安银行"});
    // The buy's holding is stored under market 2, Shenzhen, with the name from the list.
    EXPECT_EQ(test::columnOf(*db(), "gpclb", "gp_sqh"), std::vector<std::string>{"2"});
    // No message about a code was shown during the buy.
    EXPECT_TRUE(dialogs.messages().filter(QStringLiteral("代码")).isEmpty());

    // The code typed again by hand is looked up again, and asks for the market.
    click(s, "Command1");
    // 00000 matches the three codes that start with it, 000001 in each market and 000002; 600000
    // does not.
    QTest::keyClicks(code, QStringLiteral("00000"));
    ASSERT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->list()->count(), 3);
    QTest::keyClicks(code, QStringLiteral("1"));
    // Escape closes the popup and keeps the typed code; this time no market came with it, so
    // leaving the box opens the choice.
    QTest::keyClick(code, Qt::Key_Escape);
    EXPECT_FALSE(popup->isVisible());
    EXPECT_EQ(code->text(), QStringLiteral("000001"));
    typeAndLeave(s, "Text2", QStringLiteral("000001"));
    EXPECT_TRUE(child<QFrame>(s, QStringLiteral("Frame1"))->isVisible());
    // The jump list settles the waiting choice as the confirm button would.
    code->clear();
    // szzs picks the Shanghai 000001 from the list and settles the waiting choice.
    QTest::keyClicks(code, QStringLiteral("szzs"));
    QTest::keyClick(code, Qt::Key_Return);
    EXPECT_FALSE(child<QFrame>(s, QStringLiteral("Frame1"))->isVisible());
    EXPECT_EQ(static_cast<TradesScreen*>(s)->tradeMarket(), Market::Shanghai);
    EXPECT_TRUE(child<QPushButton>(s, QStringLiteral("Command4"))->isEnabled());
    click(s, "Command4");  // 放弃

    // Outside an entry, letters typed on the grid open the jump list; Enter opens the chart.
    auto* grid = child<QTableView>(s, QStringLiteral("DBGrid1"));
    // One letter on the grid opens the screen's own popup, named JumpPopup, not the one of the
    // code box.
    QTest::keyClicks(grid, QStringLiteral("p"));
    auto* own = s->findChild<JumpPopup*>(QStringLiteral("JumpPopup"));
    ASSERT_TRUE(own && own->isVisible());
    // p followed by fyh selects 600000 in Shanghai; Return opens the chart for it.
    QTest::keyClicks(own->input(), QStringLiteral("fyh"));
    QTest::keyClick(own->input(), Qt::Key_Return);
    // Lets queued events run, so the change of screens has happened before it is checked.
    QApplication::processEvents();
    EXPECT_NE(navigator.find(ScreenId::Chart), nullptr);
    EXPECT_EQ(navigator.find(ScreenId::Trades), nullptr);
    auto* chart = dynamic_cast<test::StandInScreen*>(navigator.find(ScreenId::Chart));
    ASSERT_NE(chart, nullptr);
    ASSERT_NE(chart->request<ChartRequest>(), nullptr);
    // The request names the stock and the trades screen to return to.
    EXPECT_EQ(*chart->request<ChartRequest>(),
              (ChartRequest{.stock = ChartStock{Market::Shanghai, "600000"}, .returnTo = ScreenId::Trades}));
}

// The refusals of trade entry reach the screen with the message the command line prints.
TEST(TradeScreenRefusals, SameMessagesAsTheCore) {
    // Each refusal case gets a fresh folder, prepared ledger, dialogs and navigator, so the cases
    // cannot affect each other.
    for (const auto& c : test::tradeRefusalCases()) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        test::prepareRefusalLedger(dir.path());
        test::ScriptedDialogs dialogs;
        Navigator navigator{dir.path(), dialogs};
        registerShellScreens(navigator);
        registerLedgerScreens(navigator);
        click(navigator.open(ScreenId::InvestMenu), "Command1");
        Screen* s = navigator.find(ScreenId::Trades);
        ASSERT_NE(s, nullptr);
        // Mode 1 starts a buy; any other mode starts a sell.
        click(s, c.mode == 1 ? "Command1" : "Command2");
        for (auto [box, text] : {std::pair{"Text1", c.date},
                                 {"Text2", c.code},
                                 {"Text3", c.quantity},
                                 {"Text4", c.price},
                                 {"Text5", c.fees}})
            child<QLineEdit>(s, QString::fromLatin1(box))->setText(QString::fromStdString(text));
        dialogs.shown.clear();
        click(s, "Command3");
        ASSERT_FALSE(dialogs.shown.empty());
        // The message and title come from the same refusal functions the core uses.
        EXPECT_EQ(dialogs.shown.back().message, QString::fromStdString(ledger::refusalMessage(c.refusal)));
        EXPECT_EQ(dialogs.shown.back().title, QString::fromStdString(ledger::refusalTitle(c.refusal)));
        auto db = std::move(*ledger::LedgerDb::open(dir.path()));
        // The prepared ledger is unchanged: one trade and the same balance.
        EXPECT_EQ(test::tableRows(*db, "jygpb").size(), 1u);
        EXPECT_EQ(test::columnOf(*db, "jyzjb", "jy_ye"), std::vector<std::string>{"8995"});
    }
}

// Without a window manager the window never becomes active and no focus event reaches the
// boxes after a message box: the keys go straight to the boxes. The save still posts the
// total of quantity, price and fees.
TEST_F(LedgerScreens, SaveWithoutFocusEventsPostsTheRightTotal) {
    test::addName(dir.path(), Market::Shanghai, "600015", "华夏银行");
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "20000"}).ok());
    // The earlier buy of 400 at 17 with fees of 5 costs 6805, leaving 20000 − 6805 = 13195.
    ASSERT_TRUE(
        ledger::enterTrade(*db(), dir.path(), {ledger::Side::Buy, "20240102", "600015", std::nullopt, "400", "17", "5"})
            .ok());
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    ASSERT_NE(s, nullptr);
    click(s, "Command2");  // 卖出
    auto* code = child<QLineEdit>(s, QStringLiteral("Text2"));
    auto* quantity = child<QLineEdit>(s, QStringLiteral("Text3"));
    auto* price = child<QLineEdit>(s, QStringLiteral("Text4"));
    auto* fees = child<QLineEdit>(s, QStringLiteral("Text5"));
    // The keys go straight to the boxes, and Tab moves on with no focus event reaching them.
    QTest::keyClicks(code, QStringLiteral("600015"));
    QTest::keyClick(code, Qt::Key_Tab);
    quantity->selectAll();
    // A non-numeric quantity is typed first and then replaced, so the save must read the box as it
    // last stands.
    QTest::keyClicks(quantity, QStringLiteral("abc"));
    QTest::keyClick(quantity, Qt::Key_Tab);
    quantity->selectAll();
    QTest::keyClicks(quantity, QStringLiteral("400"));
    QTest::keyClick(quantity, Qt::Key_Tab);
    price->selectAll();
    QTest::keyClicks(price, QStringLiteral("18.2"));
    QTest::keyClick(price, Qt::Key_Tab);
    fees->selectAll();
    QTest::keyClicks(fees, QStringLiteral("20"));
    QTest::keyClick(fees, Qt::Key_Tab);
    // The sell's total: 400 × 18.2 − 20 fees = 7260.
    EXPECT_EQ(textOf(s, "Text6"), QStringLiteral("7260"));
    click(s, "Command3");
    // 6805 is the earlier buy's total; 7260 is this sell's.
    EXPECT_EQ(test::columnOf(*db(), "jygpb", "jy_ze"), (std::vector<std::string>{"6805", "7260"}));
    // 13195 + 7260 = 20455.
    EXPECT_EQ(test::columnOf(*db(), "jyzjb", "jy_ye"), std::vector<std::string>{"20455"});
}

// The date box above the code box is clicked first: leaving the empty code box says nothing.
// The calculator fills the fees from the date, quantity and price until the user types them.
TEST_F(LedgerScreens, EmptyCodeBoxIsNoWrongCodeAndFeesAreFilledIn) {
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "20000"}).ok());
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    click(s, "Command1");
    // Leaving the empty code box is not a wrong code, so no message is shown.
    typeAndLeave(s, "Text2", QString());
    EXPECT_TRUE(dialogs.shown.empty());
    typeAndLeave(s, "Text1", QStringLiteral("20240102"));
    typeAndLeave(s, "Text2", QStringLiteral("600000"));
    typeAndLeave(s, "Text3", QStringLiteral("1000"));
    typeAndLeave(s, "Text4", QStringLiteral("10"));
    EXPECT_EQ(textOf(s, "Text5"), QStringLiteral("5.10"));  // 5.00 minimum commission + 0.10 transfer fee
    // 1000 × 10 + 5.10 = 10005.1.
    EXPECT_EQ(textOf(s, "Text6"), QStringLiteral("10005.1"));
    typeAndLeave(s, "Text4", QStringLiteral("12"));
    // At price 12 the amount is 12000; 0.025 % of it is 3, below the 5.00 minimum, and the
    // transfer fee rises to 0.12.
    EXPECT_EQ(textOf(s, "Text5"), QStringLiteral("5.12"));
    typeAndLeave(s, "Text5", QStringLiteral("8"));
    // Fees the user typed stay when the price changes.
    typeAndLeave(s, "Text4", QStringLiteral("11"));
    EXPECT_EQ(textOf(s, "Text5"), QStringLiteral("8"));
    click(s, "Command3");
    // The typed fee of 8 is stored with the trade.
    EXPECT_EQ(test::columnOf(*db(), "jygpb", "jy_fy"), std::vector<std::string>{"8"});
    EXPECT_TRUE(dialogs.messages().filter(QStringLiteral("代码有误")).isEmpty());
}

// A bonus issue entered on the trade screen: the third kind of entry.
TEST_F(LedgerScreens, CorporateActionFromTheTradeScreen) {
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "20000"}).ok());
    // 1000 shares of 600000 bought at 10 with fees of 5: 20000 − 10005 = 9995 remains.
    ASSERT_TRUE(ledger::enterTrade(*db(), dir.path(),
                                   {ledger::Side::Buy, "20240102", "600000", std::nullopt, "1000", "10", "5"})
                    .ok());
    Screen* s = openFromMenu("Command1", ScreenId::Trades);
    // Command7 opens the third kind of entry, which shows Frame2.
    click(s, "Command7");
    EXPECT_TRUE(child<QFrame>(s, QStringLiteral("Frame2"))->isVisible());
    EXPECT_EQ(textOf(s, "Text8"), QStringLiteral("送转"));
    EXPECT_TRUE(child<QLineEdit>(s, QStringLiteral("Text5"))->isReadOnly());
    typeAndLeave(s, "Text1", QStringLiteral("20240110"));
    typeAndLeave(s, "Text2", QStringLiteral("600000"));
    // 5 shares per 10 held on 1000 shares.
    typeAndLeave(s, "Text3", QStringLiteral("5"));
    click(s, "Command3");
    EXPECT_EQ(test::columnOf(*db(), "jygpb", "jy_type"), (std::vector<std::string>{"买入", "送转"}));
    // 1000 + 1000 × 5 / 10 = 1500.
    EXPECT_EQ(test::columnOf(*db(), "gpclb", "gp_zmsl"), std::vector<std::string>{"1500"});
    EXPECT_FALSE(child<QFrame>(s, QStringLiteral("Frame2"))->isVisible());
    // A dividend: 2 yuan per 10 shares on 1500 shares.
    click(s, "Command7");
    // Option4 switches the entry to a cash dividend.
    child<QRadioButton>(s, QStringLiteral("Option4"))->setChecked(true);
    EXPECT_EQ(textOf(s, "Text8"), QStringLiteral("现金分红"));
    typeAndLeave(s, "Text1", QStringLiteral("20240115"));
    typeAndLeave(s, "Text2", QStringLiteral("600000"));
    typeAndLeave(s, "Text3", QStringLiteral("2"));
    click(s, "Command3");
    // 2 yuan per 10 shares on 1500 shares is 300, added to 9995 to give 10295.
    EXPECT_EQ(test::columnOf(*db(), "jyzjb", "jy_ye"), std::vector<std::string>{"10295"});
}

TEST_F(LedgerScreens, TradeScreenClosesWithoutNameTables) {
    // With the Shenzhen name table gone, the trades screen does not stay open.
    std::filesystem::remove(dir / "szname.tbl");
    EXPECT_EQ(openFromMenu("Command1", ScreenId::Trades), nullptr);
    EXPECT_NE(navigator.find(ScreenId::InvestMenu), nullptr);
    // It closes without any message.
    EXPECT_TRUE(dialogs.shown.empty());
    // The ledger file is not created either, so the name tables are checked before the ledger is
    // opened.
    EXPECT_FALSE(std::filesystem::exists(dir / "hfjysjk.mdb"));
}

// Every ledger screen reports a ledger it cannot read in one message box alike: the refusal's
// sentence naming the file, titled 账务数据库. The screens of records and the fee settings close
// again; the fund chart stays, drawn without rows. The file is never touched.
TEST_F(LedgerScreens, JetLedgerIsRefusedWithAMessage) {
    // A 256-byte file with the signature text written from byte 4, put where the ledger file
    // belongs.
    std::vector<std::byte> jet(256, std::byte{0});
    const char sig[] = "Standard Jet DB";
    for (int i = 0; i < 15; ++i) jet[static_cast<size_t>(4 + i)] = static_cast<std::byte>(sig[i]);
    test::writeBytes(dir / "hfjysjk.mdb", jet);
    // Each refusal shows exactly one message, which names the file, ends with the same sentence
    // and is titled 账务数据库.
    const auto refusedOnce = [&](const char* screen) {
        ASSERT_EQ(dialogs.shown.size(), 1u) << screen;
        EXPECT_TRUE(dialogs.shown[0].message.contains(QStringLiteral("hfjysjk.mdb"))) << screen;
        EXPECT_TRUE(dialogs.shown[0].message.contains(QStringLiteral("Access"))) << screen;
        EXPECT_TRUE(dialogs.shown[0].message.endsWith(QStringLiteral("或将该文件移走后由系统新建。"))) << screen;
        EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("账务数据库")) << screen;
    };
    // Trades, cash, analysis and fee settings each close again, leaving the menu as the only open
    // screen.
    for (const char* button : {"Command1", "Command2", "Command3", "Command5"}) {
        dialogs.shown.clear();
        // The menu is reused while it is still open and opened otherwise.
        Screen* menu = navigator.find(ScreenId::InvestMenu) ? navigator.find(ScreenId::InvestMenu)
                                                            : navigator.open(ScreenId::InvestMenu);
        click(menu, button);
        refusedOnce(button);
        ASSERT_EQ(navigator.openScreens().size(), 1u);
        EXPECT_EQ(navigator.openScreens()[0]->screenId(), ScreenId::InvestMenu);
    }
    dialogs.shown.clear();
    // The fund chart stays open, drawn without rows, after the same single message.
    Screen* chart = navigator.open(ScreenId::FundChart);
    ASSERT_NE(chart, nullptr);
    refusedOnce("frmzjt");
    EXPECT_EQ(child<QLabel>(chart, QStringLiteral("Label6"))->text(), QString::fromStdString(TodayText()));
    // The file's bytes are unchanged.
    EXPECT_EQ(test::readBytes(dir / "hfjysjk.mdb"), jet);
}

TEST_F(LedgerScreens, CashDepositWithdrawAndRefusals) {
    Screen* s = openFromMenu("Command2", ScreenId::Cash);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->windowTitle(), QStringLiteral("资金管理"));
    // On an empty ledger the balance box reads 0 and the date box is empty.
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("0"));
    EXPECT_EQ(textOf(s, "Text2"), QString());
    // On an empty table a withdrawal keeps the box colour; only a shown row recolours it.
    click(s, "Command2");  // 取出
    EXPECT_EQ(textOf(s, "Text3"), QStringLiteral("取"));
    // On the empty table the withdrawal's type shows in red.
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->palette().color(QPalette::Text), QColor(255, 0, 0));
    click(s, "Command4");  // 放弃
    click(s, "Command1");  // 存入
    EXPECT_EQ(textOf(s, "Text3"), QStringLiteral("存"));
    EXPECT_FALSE(child<QLineEdit>(s, QStringLiteral("Text4"))->isReadOnly());
    child<QLineEdit>(s, QStringLiteral("Text4"))->setText(QStringLiteral("500"));
    click(s, "Command3");
    // After the deposit the balance reads 500.00 and the amount stays in its box.
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("500.00"));
    EXPECT_EQ(textOf(s, "Text4"), QStringLiteral("500"));
    EXPECT_EQ(child<QTableView>(s, QStringLiteral("DBGrid1"))->model()->rowCount(), 1);

    click(s, "Command2");  // 取出
    // With a row shown, the withdrawal's type turns blue and the amount box is cleared.
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->palette().color(QPalette::Text), QColor(0, 0, 255));
    EXPECT_EQ(textOf(s, "Text4"), QString());
    child<QLineEdit>(s, QStringLiteral("Text4"))->setText(QStringLiteral("600"));
    dialogs.shown.clear();
    click(s, "Command3");
    // 600 is more than the 500 held, so the save is first confirmed and then refused.
    EXPECT_EQ(dialogs.messages(),
              (QStringList{QStringLiteral("保存后将不能更改，你确认吗？"), QStringLiteral("取出金额过多")}));
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("500.00"));
    // The entry stays open with what was typed, to be corrected.
    EXPECT_EQ(textOf(s, "Text3"), QStringLiteral("取"));
    EXPECT_EQ(textOf(s, "Text4"), QStringLiteral("600"));
    EXPECT_TRUE(child<QPushButton>(s, QStringLiteral("Command3"))->isEnabled());

    child<QLineEdit>(s, QStringLiteral("Text4"))->setText(QStringLiteral("500"));
    click(s, "Command3");
    // Withdrawing all 500 leaves 0.00.
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("0.00"));
    EXPECT_EQ(test::columnOf(*db(), "zjglb", "zj_type"), (std::vector<std::string>{"存", "取"}));
    click(s, "Command5");
    EXPECT_NE(navigator.find(ScreenId::InvestMenu), nullptr);
}

TEST_F(LedgerScreens, AnalysisRunStopLossAndFundChart) {
    {
        auto d = db();
        // 30000 is deposited and 1000 shares of 600000 at 20 cost 20000; 100 shares of 000002
        // bought and sold at 10 leave nothing held, and 10000 in cash.
        ASSERT_TRUE(ledger::deposit(*d, {"20240101", "30000"}).ok());
        ASSERT_TRUE(ledger::enterTrade(*d, dir.path(), test::tradeEntry(1, "600000", 1000, 20, 0, 1)).ok());
        ASSERT_TRUE(ledger::enterTrade(*d, dir.path(), test::tradeEntry(1, "000002", 100, 10, 0, 2)).ok());
        ASSERT_TRUE(ledger::enterTrade(*d, dir.path(), test::tradeEntry(2, "000002", 100, 10, 0, 2)).ok());
    }
    // The close for 600000 on 20240108 is given in thousandths, so 25000 is 25.00.
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240108, 25000);
    Screen* s = openFromMenu("Command3", ScreenId::Analysis);
    ASSERT_NE(s, nullptr);
    auto* grid = child<QTableView>(s, QStringLiteral("DBGrid1"));
    EXPECT_EQ(grid->model()->rowCount(), 1);  // the sold-out holding is gone
    EXPECT_EQ(grid->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("获利率"));
    // Text4 is the cash: 30000 − 20000 = 10000.
    EXPECT_EQ(textOf(s, "Text4"), QStringLiteral("10000.00"));
    EXPECT_EQ(child<QLabel>(s, QStringLiteral("Label4"))->text(), QStringLiteral("600000"));
    // The result is discarded; looking each name up is the check that these controls exist.
    for (const char* name : {"Frame1", "Line1", "Label10", "Label14", "Command2", "Command4", "Command5", "Data1"})
        child(s, QString::fromLatin1(name));

    click(s, "Command5");  // 分析数据
    // Invested 1000 × 20 = 20000, worth 1000 × 25 = 25000, a return of (25000 − 20000) / 20000 =
    // 25 %, shown in red as a gain.
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("20000.00"));
    EXPECT_EQ(textOf(s, "Text2"), QStringLiteral("25000.00"));
    EXPECT_EQ(textOf(s, "Text3"), QStringLiteral("25.00%"));
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->palette().color(QPalette::Text), QColor(255, 0, 0));
    EXPECT_EQ(grid->model()->index(0, 8).data().toString(), QStringLiteral("25.00%"));
    EXPECT_EQ(grid->model()->index(0, 5).data().toString(), QStringLiteral("25.00"));
    EXPECT_EQ(grid->model()->headerData(7, Qt::Horizontal).toString(), QStringLiteral("止损价位"));
    // Numbers right-aligned with their decimals; every heading and value whole in its column.
    for (int c : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12})
        EXPECT_TRUE(grid->model()->index(0, c).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight)
            << c;
    // The name column stays left-aligned.
    EXPECT_FALSE(grid->model()->index(0, 1).data(Qt::TextAlignmentRole).value<Qt::Alignment>() & Qt::AlignRight);
    // Every column is at least as wide as its heading and as the value in its first row.
    for (int c = 0; c < grid->model()->columnCount(); ++c) {
        const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
        EXPECT_GE(grid->columnWidth(c), grid->horizontalHeader()->fontMetrics().horizontalAdvance(heading)) << c;
        EXPECT_GE(grid->columnWidth(c),
                  grid->fontMetrics().horizontalAdvance(grid->model()->index(0, c).data().toString()))
            << c;
    }

    click(s, "Command1");  // 设置
    auto* stop = child<QLineEdit>(s, QStringLiteral("Text5"));
    EXPECT_FALSE(stop->isReadOnly());
    EXPECT_EQ(child<QPushButton>(s, QStringLiteral("Command1"))->text(), QStringLiteral("保存"));
    // 18.5 is typed as the stop-loss price and then saved.
    stop->setText(QStringLiteral("18.5"));
    click(s, "Command1");
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("你确认保存吗"));
    EXPECT_TRUE(stop->isReadOnly());
    EXPECT_EQ(test::columnOf(*db(), "gpclb", "gp_jxjg"), std::vector<std::string>{"18.5"});
    // The run records the fund day: 10000 cash + 25000 in stock = 35000.
    EXPECT_EQ(test::columnOf(*db(), "hfzjfx", "zzj"), std::vector<std::string>{"35000"});

    click(s, "Command2");  // 图形分析
    // With the chart open, the analysis screen is closed and the menu is there.
    EXPECT_EQ(navigator.find(ScreenId::Analysis), nullptr);
    EXPECT_NE(navigator.find(ScreenId::InvestMenu), nullptr);
    Screen* chart = navigator.find(ScreenId::FundChart);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->windowTitle(), QStringLiteral("资金图"));
    EXPECT_EQ(child<QLabel>(chart, QStringLiteral("Label5"))->pos(), twips::point(360, 5130));
    EXPECT_EQ(child<QLabel>(chart, QStringLiteral("Label6"))->pos(), twips::point(10080, 5130));
    // One row, recorded today: the axis starts and ends on it.
    EXPECT_EQ(child<QLabel>(chart, QStringLiteral("Label6"))->text(), QString::fromStdString(TodayText()));
    EXPECT_EQ(child<QLabel>(chart, QStringLiteral("Label5"))->text(), QString::fromStdString(TodayText()));
    // The newest point of the total line lies where the scale puts it, at x 10000 twips.
    auto data = ledger::loadFundChart(*db(), TodayText());
    ASSERT_TRUE(data.ok());
    // Point 50 is the newest; its y in twips is converted to pixels, and x 667 is 10000 twips at
    // 15 twips a pixel.
    const int totalY = ledger::fundChartPoints(*data).total[50];
    const QImage shot = child(chart, QStringLiteral("Pictzjt"))->grab().toImage();
    bool red = false;
    // A red pixel within one pixel of the point counts as a hit.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy) red |= shot.pixelColor(667 + dx, twips::px(totalY) + dy) == QColor(255, 0, 0);
    EXPECT_TRUE(red);

    // Return closes the chart and brings back the analysis screen, whose exit then leaves the
    // menu.
    click(chart, "Command1");  // 返   回
    EXPECT_EQ(navigator.find(ScreenId::FundChart), nullptr);
    Screen* again = navigator.find(ScreenId::Analysis);
    ASSERT_NE(again, nullptr);
    click(again, "Command4");
    EXPECT_EQ(navigator.find(ScreenId::Analysis), nullptr);
    EXPECT_NE(navigator.find(ScreenId::InvestMenu), nullptr);
}

TEST(AnalysisOverview, TotalsAndTheColouredReturn) {
    // With 1000 shares bought at 20, a close of 25000 thousandths is 25.00 a share, worth 25000
    // against the 20000 invested.
    const struct {
        int close;  // thousandths; 0: no holding at all
        QString invested, value, ret;
        QColor colour;
    } cases[] = {
        {25000, "20000", "25000", "25.00", QColor(255, 0, 0)},
        {15000, "20000", "15000", "-25.00", QColor(0, 0, 255)},
        // Break-even is drawn in black: white on the white box could not be read.
        {20000, "20000", "20000", "0.00", QColor(0, 0, 0)},
        {0, "0", "0", "", QColor()},
    };
    // A fresh folder, ledger and navigator for each case: 30000 is deposited, and 1000 shares are
    // bought at 20 unless close is 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        test::TempDir dir;
        test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
        {
            auto db = std::move(*ledger::LedgerDb::open(dir.path()));
            ASSERT_TRUE(ledger::deposit(*db, {"20240101", "30000"}).ok());
            if (c.close) {
                ASSERT_TRUE(ledger::enterTrade(*db, dir.path(), test::tradeEntry(1, "600000", 1000, 20, 0, 1)).ok());
            }
        }
        if (c.close) test::addDay(dir.path(), Market::Shanghai, "600000", 20240108, c.close);
        test::ScriptedDialogs dialogs;
        Navigator navigator{dir.path(), dialogs};
        registerShellScreens(navigator);
        registerLedgerScreens(navigator);
        click(navigator.open(ScreenId::InvestMenu), "Command3");
        Screen* s = navigator.find(ScreenId::Analysis);
        ASSERT_NE(s, nullptr);
        // The colour before the run is what the box keeps when there is no holding to colour it.
        const QColor before = child<QLineEdit>(s, QStringLiteral("Text3"))->palette().color(QPalette::Text);
        click(s, "Command5");  // 分析数据
        EXPECT_EQ(textOf(s, "Text1"), c.invested + QStringLiteral(".00"));
        EXPECT_EQ(textOf(s, "Text2"), c.value + QStringLiteral(".00"));
        // With no holding the return box stays empty.
        EXPECT_EQ(textOf(s, "Text3"), c.ret.isEmpty() ? c.ret : c.ret + QLatin1Char('%'));
        EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->palette().color(QPalette::Text),
                  c.colour.isValid() ? c.colour : before);
        // 30000 − 20000 = 10000 when the shares were bought.
        const int cash = c.close ? 10000 : 30000;
        EXPECT_EQ(textOf(s, "Text4"), QString::number(cash) + QStringLiteral(".00"));
        auto db = std::move(*ledger::LedgerDb::open(dir.path()));
        // The fund day's second column holds the value of the holdings as text.
        EXPECT_EQ(test::tableRows(*db, "hfzjfx").at(0).at(1), c.value.toStdString());
        // The total is cash plus value, 10000 + 25000 = 35000 in the first case.
        EXPECT_EQ(test::columnOf(*db, "hfzjfx", "zzj"),
                  std::vector<std::string>{std::to_string(cash + c.value.toInt())});
    }
}

// The analysis screen shows the ledger as it is whenever it is shown: balance, totals, profit
// in yuan (gains red, losses green), total assets; a stop-loss price must be a number; the
// export button writes the four tables.
TEST_F(LedgerScreens, AnalysisShowsProfitAndStaysCurrent) {
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "30000"}).ok());
    // A buy of 1000 at 20 and a sell of 500 at 22 leave 500 shares held at a cost of 20, and cash
    // of 30000 − 20000 + 11000 = 21000.
    ASSERT_TRUE(ledger::enterTrade(*db(), dir.path(),
                                   {ledger::Side::Buy, "20240102", "600000", std::nullopt, "1000", "20", "0"})
                    .ok());
    ASSERT_TRUE(ledger::enterTrade(*db(), dir.path(),
                                   {ledger::Side::Sell, "20240103", "600000", std::nullopt, "500", "22", "0"})
                    .ok());
    // At a close of 18.00 the 500 shares are worth 9000.
    test::addDay(dir.path(), Market::Shanghai, "600000", 20240108, 18000);
    Screen* s = openFromMenu("Command3", ScreenId::Analysis);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("10000.00"));
    EXPECT_EQ(textOf(s, "Text2"), QStringLiteral("9000.00"));
    EXPECT_EQ(textOf(s, "Text4"), QStringLiteral("21000.00"));
    // The floating profit is 9000 − 10000 = −1000, shown in green.
    EXPECT_EQ(textOf(s, "Text6"), QStringLiteral("-1000.00"));
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text6"))->palette().color(QPalette::Text), QColor(0, 128, 0));
    // The realized profit is 500 × (22 − 20) = 1000, shown in red.
    EXPECT_EQ(textOf(s, "Text7"), QStringLiteral("1000.00"));
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text7"))->palette().color(QPalette::Text), QColor(255, 0, 0));
    // Total assets are 21000 cash + 9000 = 30000.
    EXPECT_EQ(textOf(s, "Text8"), QStringLiteral("30000.00"));
    auto* grid = child<QTableView>(s, QStringLiteral("DBGrid1"));
    EXPECT_EQ(grid->model()->headerData(12, Qt::Horizontal).toString(), QStringLiteral("已实现盈亏"));
    EXPECT_EQ(grid->model()->index(0, 12).data().toString(), QStringLiteral("1000.00"));

    // A trade made elsewhere shows when the screen is next shown (through the chart and back).
    ASSERT_TRUE(ledger::withdraw(*db(), {"20240104", "1000"}).ok());
    // 1000 was withdrawn outside the screen; going to the chart and back shows the analysis again,
    // which reads the ledger anew and finds cash of 21000 − 1000 = 20000.
    click(s, "Command2");  // 图形分析
    Screen* chart = navigator.find(ScreenId::FundChart);
    ASSERT_NE(chart, nullptr);
    click(chart, "Command1");  // 返回
    s = navigator.find(ScreenId::Analysis);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(textOf(s, "Text4"), QStringLiteral("20000.00"));
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("10000.00"));

    click(s, "Command1");  // 设置
    child<QLineEdit>(s, QStringLiteral("Text5"))->setText(QStringLiteral("abc"));
    dialogs.shown.clear();
    click(s, "Command1");  // 保存
    // A non-numeric stop-loss is refused and the screen stays in setting mode.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("请用数字表示止损价")});
    EXPECT_EQ(child<QPushButton>(s, QStringLiteral("Command1"))->text(), QStringLiteral("保存"));
    child<QLineEdit>(s, QStringLiteral("Text5"))->setText(QStringLiteral("18.5"));
    click(s, "Command1");
    EXPECT_EQ(test::columnOf(*db(), "gpclb", "gp_jxjg"), std::vector<std::string>{"18.5"});

    const auto folder = dir / "out";
    std::filesystem::create_directory(folder);
    // The answer of the folder dialog is the export folder.
    dialogs.fileAnswers = {QString::fromStdString(folder.string())};
    click(s, "Command6");  // 导出表格
    for (const char* name : {"交易记录.csv", "资金存取.csv", "股票账户.csv", "资金走势.csv"})
        EXPECT_TRUE(std::filesystem::exists(folder / name)) << name;
}

// The fund chart screen and its PNG picture come from one layout table: the surface and the
// return button stand at the same pixels, and the surface is drawn alike.
TEST_F(LedgerScreens, FundChartPictureMatchesTheScreen) {
    ASSERT_TRUE(ledger::deposit(*db(), {"20240101", "30000"}).ok());
    Screen* analysis = openFromMenu("Command3", ScreenId::Analysis);
    // Runs the analysis so a fund day exists, then opens the chart.
    click(analysis, "Command5");
    click(analysis, "Command2");
    Screen* chart = navigator.find(ScreenId::FundChart);
    ASSERT_NE(chart, nullptr);
    namespace L = ledger::fundChartLayout;
    auto* surface = child<QWidget>(chart, QStringLiteral("Pictzjt"));
    auto* back = child<QPushButton>(chart, QStringLiteral("Command1"));
    const QRect surfaceAt = twips::rect(L::kSurface.x, L::kSurface.y, L::kSurface.width, L::kSurface.height);
    const QRect backAt = twips::rect(L::kBack.x, L::kBack.y, L::kBack.width, L::kBack.height);
    EXPECT_EQ(surface->geometry(), surfaceAt);
    EXPECT_EQ(back->geometry(), backAt);
    auto data = ledger::loadFundChart(*db(), TodayText());
    ASSERT_TRUE(data.ok());
    // The PNG picture is drawn from the same chart data.
    const QImage picture = ledger::renderFundChartPicture(*data);
    const QImage shot = surface->grab().toImage().convertToFormat(QImage::Format_RGB32);
    ASSERT_EQ(shot.size(), surfaceAt.size());
    int differing = 0;
    // The surface must equal the picture's region at the surface's position, pixel for pixel.
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            differing += shot.pixel(x, y) != picture.pixel(surfaceAt.x() + x, surfaceAt.y() + y);
    EXPECT_EQ(differing, 0);
    // The picture has no return button: where the screen's button stands it shows the background.
    for (const QPoint at :
         {QPoint(backAt.left(), backAt.center().y()), backAt.center(), QPoint(backAt.right(), backAt.center().y())})
        EXPECT_EQ(picture.pixelColor(at), QColor(palette::kLightGrey));
}

// The fund chart draws only the days it has: the newest total at its point, and nothing where
// no row was (no line rising from 0 at the left).
TEST_F(LedgerScreens, FundChartDrawsOnlyTheRowsItHas) {
    // Three days written directly; their points fall at indexes 48 to 50, the newest at 50.
    const struct {
        const char* date;
        double cash, total, stock;
    } rows[] = {
        {"20230829", 50000, 300000, 250000}, {"20230830", 60000, 310000, 250000}, {"20230831", 55000, 305500, 250500}};
    for (const auto& r : rows)
        ASSERT_TRUE(db()->execute("INSERT INTO hfzjfx (zjdate, gpj, zzj, zj) VALUES (?1, ?2, ?3, ?4)",
                                  {std::string(r.date), r.stock, r.total, r.cash}));
    auto data = ledger::loadFundChart(*db(), "20261025");
    ASSERT_TRUE(data.ok());
    const auto points = ledger::fundChartPoints(*data);
    // 15 twips per pixel.
    const QImage image = ledger::renderFundSurface(*data, 15);
    // Looks for the colour within two pixels of a point given in twips.
    auto colourNear = [&](int xTwips, int yTwips, const QColor& colour) {
        for (int dx = -2; dx <= 2; ++dx)
            for (int dy = -2; dy <= 2; ++dy)
                if (image.pixelColor(xTwips / 15 + dx, yTwips / 15 + dy) == colour) return true;
        return false;
    };
    const QColor red(255, 0, 0), blue(0, 0, 255), gold(palette::kGold);
    // The newest day's total is at x 10000, the stock of the day before at 9800 and the cash of
    // the first day at 9600, so points stand 200 twips apart.
    EXPECT_TRUE(colourNear(10000, points.total[50], red));
    EXPECT_TRUE(colourNear(9800, points.stock[49], gold));
    EXPECT_TRUE(colourNear(9600, points.cash[48], blue));
    // Left of those points, at the two heights checked, none of the three colours appears: no line
    // runs in from days without rows.
    for (int x = 400; x <= 9200; x += 200)
        for (const QColor& c : {red, blue, gold}) EXPECT_FALSE(colourNear(x, 4500, c) || colourNear(x, 1090, c)) << x;
}

// The fee settings screen from the investment menu: shows the defaults, refuses a rate out of
// range, stores a new rate and minimum that the trade screen's calculator then uses.
TEST_F(LedgerScreens, FeeSettingsScreen) {
    Screen* s = openFromMenu("Command5", ScreenId::FeeSettings);
    ASSERT_NE(s, nullptr);
    // The defaults are a commission of 0.025 % and a minimum of 5.00.
    EXPECT_EQ(textOf(s, "Text1"), QStringLiteral("0.025"));
    EXPECT_EQ(textOf(s, "Text2"), QStringLiteral("5.00"));
    // 4 % lies outside the range of 0 to 3 and is refused.
    child<QLineEdit>(s, QStringLiteral("Text1"))->setText(QStringLiteral("4"));
    click(s, "Command1");
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("佣金费率须为0到3之间的百分数，最多四位小数"));
    child<QLineEdit>(s, QStringLiteral("Text1"))->setText(QStringLiteral("0.0187"));
    // A minimum of 0, so the fee below is the rate alone.
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("0"));
    click(s, "Command1");
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("费用设置"));
    // 0.0187 % is 187 parts per million.
    EXPECT_EQ(ledger::loadFeeSettings(*db())->commissionPpm, 187);
    click(s, "Command2");
    ASSERT_NE(navigator.find(ScreenId::InvestMenu), nullptr);
    // 1000 × 10 at 0.0187 % without a minimum: 1.87 + 0.10.
    auto fees = ledger::suggestFees(*db(), {"600000", Market::Shanghai, ledger::Side::Buy, "1000", "10", "20240102"});
    ASSERT_TRUE(fees.ok());
    EXPECT_EQ(ledger::fenText(fees->total()), "1.97");
}

// Scripted answers that also note what a screen's boxes show while each message is up.
class WatchingDialogs final : public Dialogs {
public:
    // Records what watch reports before forwarding, while the message is up; confirmations are
    // forwarded without a record.
    void inform(QWidget* parent, const QString& message, const QString& title) override {
        if (watch) seen.push_back(watch());
        inner.inform(parent, message, title);
    }
    bool confirm(QWidget* parent, const QString& message, const QString& title) override {
        return inner.confirm(parent, message, title);
    }
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override {
        return inner.openFile(parent, title, filter);
    }
    // Set by a test to read a screen's boxes; while it is empty nothing is recorded.
    std::function<QString()> watch;
    QStringList seen;
    // The wrapped scripted dialogs give the answers and keep the list of messages.
    test::ScriptedDialogs inner;
};

TEST(LedgerSaveMessages, TheEntryStaysShownWhileARefusalIsReported) {
    test::TempDir dir;
    test::addName(dir.path(), Market::Shanghai, "600000", "浦发银行");
    test::addName(dir.path(), Market::Shenzhen, "000002", "万科Ａ");
    {
        auto db = std::move(*ledger::LedgerDb::open(dir.path()));
        // 2000 is deposited; 100 shares of 600000 bought at 10 leave 1000.
        ASSERT_TRUE(ledger::deposit(*db, {"20240101", "2000"}).ok());
        ASSERT_TRUE(ledger::enterTrade(*db, dir.path(), test::tradeEntry(1, "600000", 100, 10, 0, 1)).ok());
    }
    WatchingDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
    registerShellScreens(navigator);
    registerLedgerScreens(navigator);

    click(navigator.open(ScreenId::InvestMenu), "Command1");
    Screen* trades = navigator.find(ScreenId::Trades);
    ASSERT_NE(trades, nullptr);
    click(trades, "Command1");  // 买入
    typeAndLeave(trades, "Text2", QStringLiteral("600000"));
    typeAndLeave(trades, "Text3", QStringLiteral("100"));
    typeAndLeave(trades, "Text4", QStringLiteral("12.5"));
    typeAndLeave(trades, "Text5", QStringLiteral("5"));
    // Reads the code and total boxes each time a message is shown.
    dialogs.watch = [trades]() -> QString { return textOf(trades, "Text2") + "|" + textOf(trades, "Text6"); };
    click(trades, "Command3");
    // The save asks for confirmation and then refuses, since 100 × 12.5 + 5 = 1255 exceeds the
    // 1000 held.
    EXPECT_EQ(dialogs.inner.messages(),
              (QStringList{QStringLiteral("保存后将不能更改，你确认吗？"), QStringLiteral("资金不足，无法买入")}));
    // Only the refusal is an inform, so there is one record: the boxes still showed the entry
    // while it was up.
    EXPECT_EQ(dialogs.seen, (QStringList{QStringLiteral("600000|1255")}));
    EXPECT_EQ(textOf(trades, "Text2") + "|" + textOf(trades, "Text6"), QStringLiteral("600000|1255"));
    // Stops recording before the exit.
    dialogs.watch = nullptr;
    click(trades, "Command5");

    click(navigator.find(ScreenId::InvestMenu), "Command2");
    Screen* cash = navigator.find(ScreenId::Cash);
    ASSERT_NE(cash, nullptr);
    click(cash, "Command2");  // 取出
    child<QLineEdit>(cash, QStringLiteral("Text4"))->setText(QStringLiteral("5000"));
    dialogs.seen.clear();
    dialogs.watch = [cash]() -> QString { return textOf(cash, "Text3") + "|" + textOf(cash, "Text4"); };
    click(cash, "Command3");
    // 5000 exceeds the 1000 held; the withdrawal stays shown while its refusal is up.
    EXPECT_EQ(dialogs.seen, QStringList{QStringLiteral("取|5000")});
    EXPECT_EQ(textOf(cash, "Text3") + "|" + textOf(cash, "Text4"), QStringLiteral("取|5000"));  // kept as typed
    // The balance is untouched.
    EXPECT_EQ(textOf(cash, "Text1"), QStringLiteral("1000.00"));
}

// True when the colour appears within one pixel of (x, y).
bool near(const QImage& image, int x, int y, const QColor& colour) {
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            if (image.pixelColor(x + dx, y + dy) == colour) return true;
    return false;
}

TEST(FundChartPicture, OneRowDrawsAtTheComputedPoints) {
    ledger::FundChartData d;
    d.cash[50] = 100000;
    d.total[50] = 150000;
    d.stock[50] = 50000;
    // first marks the earliest index with data; only point 50 has any.
    d.first = 50;
    const double k = 5;  // twips per pixel
    const QImage image = ledger::renderFundSurface(d, k);
    // 2060 × 920 pixels at 5 twips each is a surface of 10300 × 4600 twips.
    ASSERT_EQ(image.size(), QSize(2060, 920));
    // The scale runs 5万 (y 4500) to 15万 (y 100): the one row is a dot of each colour.
    EXPECT_TRUE(near(image, 2000, 2300 / 5, QColor(0, 0, 255)));
    // Cash of 100000 lies half-way up the scale at (4500 + 100) / 2 = 2300 twips, the total of
    // 150000 at the top, 100, and the stock of 50000 at the bottom, 4500; x 2000 pixels is 10000
    // twips, point 50.
    EXPECT_TRUE(near(image, 2000, 100 / 5, QColor(255, 0, 0)));
    EXPECT_TRUE(near(image, 2000, 4500 / 5, QColor(palette::kGold)));
    // No line leads to it: along the bottom only the scale's lowest rule.
    EXPECT_EQ(image.pixelColor(1000, 900), QColor(palette::kSilver));
    // The dotted grid: a dash from y 20 to 30 twips, a gap up to 40.
    EXPECT_EQ(image.pixelColor(40, 4), QColor(0, 0, 0));
    // At 5 twips a pixel, y 4 is 20 twips, inside the dash, and y 7 is 35, in the gap; x 40 is 200
    // twips, on a grid column, while x 50 at 250 twips lies between columns.
    EXPECT_EQ(image.pixelColor(40, 7), QColor(224, 224, 224));
    EXPECT_EQ(image.pixelColor(50, 4), QColor(224, 224, 224));
    // Nothing right of the last grid column.
    EXPECT_EQ(image.pixelColor(2040, 400), QColor(224, 224, 224));
}

// Each amount of the scale stands just above its rule, the top one (with no room above) just
// below it, from the labels' left edge.
TEST(FundChartPicture, ScaleLabelsStandBesideTheirRules) {
    namespace L = ledger::fundChartLayout;
    ledger::FundChartData d;
    d.cash[50] = 100000;
    d.total[50] = 150000;
    d.stock[50] = 50000;
    d.first = 50;
    // 2 twips per pixel, for finer positions.
    const int k = 2;  // twips per pixel
    const QImage image = ledger::renderFundSurface(d, k);
    const ledger::FundChartAxis axis = ledger::fundChartAxis(d);
    const auto isInk = [](const QColor& c) { return c.red() < 100 && c.green() < 100 && c.blue() < 100; };
    const std::vector<double> ticks = axis.ticks();
    ASSERT_GE(ticks.size(), 3u);
    bool oneBelow = false;
    for (double v : ticks) {
        SCOPED_TRACE(v);
        const int rule = ledger::fundChartY(axis, v);
        // A label fits above its rule when its height plus the gap stays inside the surface;
        // otherwise it goes below.
        const bool above = rule - L::kScaleLabelHeight - L::kScaleLabelGap >= 0;
        oneBelow = oneBelow || !above;
        // The rows of a label's height and more on its side of the rule; the grid's dotted
        // columns left out.
        const int from = above ? rule - 2 * L::kScaleLabelHeight : rule + 1;
        const int to = above ? rule : rule + 2 * L::kScaleLabelHeight;
        // Bounds of the ink found in the label's band, in pixels, starting empty.
        int top = image.height(), bottom = -1, left = image.width();
        // The band spans twice a label's height on the label's side of the rule, up to the right
        // edge of the labels; x positions whose twips are a multiple of kFundPointSpacing are the
        // dotted grid columns and are skipped.
        for (int y = std::max(0, from / k); y < to / k; ++y)
            for (int x = 0; x < (L::kScaleLabelX + L::kScaleLabelWidth) / k; ++x)
                if (x * k % ledger::kFundPointSpacing != 0 && isInk(image.pixelColor(x, y))) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                }
        // Some ink must have been found.
        ASSERT_GE(bottom, 0);
        if (above) {
            // Above the rule, the label's lowest ink ends between half a gap and a gap plus half a
            // label's height above it.
            EXPECT_LT(bottom * k, rule - L::kScaleLabelGap / 2);
            EXPECT_GE(bottom * k, rule - L::kScaleLabelGap - L::kScaleLabelHeight / 2);
        } else {
            EXPECT_GT(top * k, rule + L::kScaleLabelGap / 2);
            EXPECT_LE(top * k, rule + L::kScaleLabelGap + L::kScaleLabelHeight / 2);
        }
        // The label starts at kScaleLabelX or at most 40 twips right of it.
        EXPECT_GE(left * k, L::kScaleLabelX);
        EXPECT_LE(left * k, L::kScaleLabelX + 40);
    }
    // At least one label had no room above its rule and went below.
    EXPECT_TRUE(oneBelow);
}

}  // namespace
}  // namespace hf
