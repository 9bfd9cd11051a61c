// The screening screen's 公式选股 mode, driven as a user would: switch the mode, type a formula,
// see its error under the editor, keep it in the formula book, run it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <algorithm>

#include "formula/builtin_formulas.h"
#include "formula/screens/formula_panel_layout.h"
#include "query/result_list.h"
#include "query/screening_store_fixture.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen_requests.h"
#include "store/formula_texts.h"
#include "support/run_cli.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh TempDir holding two Shanghai stocks of 12 days. The Navigator runs the
// real screening screens, with test::StandInScreen for Query and Chart. ScriptedDialogs records
// every message and answers confirms from confirmAnswers.
class FormulaModeTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerScreeningScreens(navigator);
        // Query and Chart are replaced so that leaving the screening screen can be observed
        // through other and chartOpened without building those screens.
        navigator.registerScreen(ScreenId::Query,
                                 [this](AppContext& c) { return new test::StandInScreen(c, ScreenId::Query, &other); });
        navigator.registerScreen(ScreenId::Chart, [this](AppContext& c) {
            return new test::StandInScreen(c, ScreenId::Chart, &chartOpened);
        });
        test::writeNames(dir.path(), Market::Shanghai, {{"600001", "甲"}, {"600002", "乙"}});
        // Closes 10, 11, 12, … on 600001; 10 every day on 600002.
        auto rising = test::plainDays(12), flat = test::plainDays(12);
        // With closes like these, C>REF(C,1) holds on every day of 600001 after the first and on
        // no day of 600002.
        for (std::size_t i = 0; i < 12; ++i) {
            rising[i].Close = static_cast<std::int32_t>(10000 + 1000 * i);
            flat[i].Close = 10000;
        }
        // The run test expects this mark to be back at 0 afterwards, which shows a run rewrites
        // marks rather than only adding them.
        flat[0].ScreenMark = 1;  // left by an earlier run
        test::writeDays(dir.path(), Market::Shanghai, "600001", rising);
        test::writeDays(dir.path(), Market::Shanghai, "600002", flat);
    }

    Screen* open() { return navigator.open(ScreeningRequest{Market::Shanghai}); }
    template <typename T>
    T* child(Screen* s, const char* name) {
        auto* w = s->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    void click(Screen* s, const char* name) { child<QPushButton>(s, name)->click(); }
    // Option2_1 selects formula mode; Option2_0 is the default condition mode.
    void formulaMode(Screen* s) { child<QRadioButton>(s, "Option2_1")->click(); }
    // The editor is rechecked as its text changes, so tests read Label3 straight after calling
    // this.
    void type(Screen* s, const QString& text) { child<QPlainTextEdit>(s, "Text5")->setPlainText(text); }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    // Declared after dir and dialogs because members are built in declaration order and the
    // navigator takes both.
    Navigator navigator{dir.path(), dialogs};
    int other = 0;
    int chartOpened = 0;
};

// Formula mode hides Frame3 and Combo15 and shows FormulaPanel and Command5, with Text6 starting
// at 1; switching back brings Frame3 back.
TEST_F(FormulaModeTest, TheModeSwitchPutsTheEditorInPlaceOfTheConditions) {
    Screen* s = open();
    EXPECT_TRUE(child<QRadioButton>(s, "Option2_0")->isChecked());
    EXPECT_FALSE(child<QWidget>(s, "FormulaPanel")->isVisible());
    EXPECT_TRUE(child<QGroupBox>(s, "Frame3")->isVisible());
    formulaMode(s);
    EXPECT_TRUE(child<QWidget>(s, "FormulaPanel")->isVisible());
    EXPECT_FALSE(child<QGroupBox>(s, "Frame3")->isVisible());
    EXPECT_FALSE(child<QComboBox>(s, "Combo15")->isVisible());
    EXPECT_EQ(child<QLineEdit>(s, "Text6")->text(), QStringLiteral("1"));
    EXPECT_TRUE(child<QPushButton>(s, "Command5")->isVisible());
    child<QRadioButton>(s, "Option2_0")->click();
    EXPECT_TRUE(child<QGroupBox>(s, "Frame3")->isVisible());
}

// The panel's controls stand where its layout table says, in the panel; the captions too.
TEST_F(FormulaModeTest, PanelControlsStandWhereTheLayoutTableSays) {
    namespace L = formulaPanelLayout;
    Screen* s = open();
    formulaMode(s);
    auto* panel = child<QWidget>(s, "FormulaPanel");
    ASSERT_NE(panel, nullptr);
    // Pairs each child's object name with its box; some names come from the layout's constants
    // rather than literals.
    const std::pair<const char*, Box> named[] = {{"Combo25", L::kList},        {"Text4", L::kName},
                                                 {L::kDeleteName, L::kDelete}, {"Text5", L::kEditor},
                                                 {"Grid3", L::kParameters},    {"Label3", L::kError},
                                                 {"Text6", L::kWindow},        {L::kBacktestName, L::kBacktest}};
    for (const auto& [name, box] : named) {
        auto* w = panel->findChild<QWidget*>(QString::fromLatin1(name));
        ASSERT_NE(w, nullptr) << name;
        EXPECT_EQ(w->parentWidget(), panel) << name;
        // The parent is checked first, so the geometry compared is relative to the panel.
        EXPECT_EQ(w->geometry(), twips::rect(box)) << name;
    }
    EXPECT_EQ(child<QPushButton>(s, L::kDeleteName)->text(), QStringLiteral("删除公式"));
    EXPECT_EQ(child<QPushButton>(s, L::kBacktestName)->text(), QStringLiteral("回测"));
    const std::pair<const char*, Box> captions[] = {{"选择公式：", L::kListLabel},
                                                    {"公式名称", L::kNameLabel},
                                                    {"在最近", L::kWindowBefore},
                                                    {"天内寻找条件成立（XG或最后一句）的日子", L::kWindowAfter}};
    // The captions have no object names here, so each is found by its exact text, and find_if
    // takes the first match.
    const auto labels = panel->findChildren<QLabel*>();
    for (const auto& [text, box] : captions) {
        const QString caption = QString::fromUtf8(text);
        const auto found =
            std::find_if(labels.begin(), labels.end(), [&caption](QLabel* l) { return l->text() == caption; });
        ASSERT_NE(found, labels.end()) << text;
        EXPECT_EQ((*found)->geometry(), twips::rect(box)) << text;
    }
}

TEST_F(FormulaModeTest, TheErrorStandsUnderTheEditorWithItsPosition) {
    Screen* s = open();
    formulaMode(s);
    auto* error = child<QLabel>(s, "Label3");
    // Column 17 is the M of the second MA: counting from 1, the two spaces before it take columns
    // 15 and 16.
    type(s, QStringLiteral("CROSS(MA(C,5),  MA(C))"));
    EXPECT_EQ(error->text(), QStringLiteral("第1行第17列：MA需要2个参数"));
    type(s, QStringLiteral("C>1 AND\nMAA(C,5)"));
    EXPECT_EQ(error->text(), QStringLiteral("第2行第1列：未知的名称“MAA”"));
    type(s, QStringLiteral("CROSS(MA(C,5),MA(C,20))"));
    EXPECT_TRUE(error->text().isEmpty());
    type(s, QString());
    EXPECT_TRUE(error->text().isEmpty());
}

// Walks the book: new save, refusal of a duplicate name, confirmed replace, reload by selection,
// refusal of a text with an error, and delete after a declined and then an accepted confirm.
TEST_F(FormulaModeTest, SaveSelectReplaceAndDeleteInTheFormulaBook) {
    Screen* s = open();
    formulaMode(s);
    child<QLineEdit>(s, "Text4")->setText(QStringLiteral("上涨"));
    type(s, QStringLiteral("C>REF(C,1)"));
    // Command1 saves a new formula, Command2 replaces one and Command8 deletes one.
    click(s, "Command1");
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.messages().join('|').toStdString();
    auto* list = child<QComboBox>(s, "Combo25");
    // The book's formula first, then the built-in ones.
    ASSERT_EQ(list->count(), 1 + static_cast<int>(builtinFormulas().size()));
    EXPECT_EQ(list->itemText(0), QStringLiteral("上涨"));

    click(s, "Command1");  // the same name again
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("公式“上涨”已经存在"));
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("公式选股"));

    type(s, QStringLiteral("C>REF(C,1)*1.05"));
    // Replacing asks for confirmation, and the queued answer accepts it.
    dialogs.confirmAnswers = {true};
    click(s, "Command2");
    EXPECT_EQ(dialogs.shown.back().kind, QStringLiteral("confirm"));
    // Reading the store back from disk shows the replacement was written, not only displayed.
    auto stored = readFormulaTexts(Store(dir.path()));
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, (std::vector<FormulaText>{{"上涨", "C>REF(C,1)*1.05"}}));

    // Selecting the formula brings its name and text back.
    type(s, QString());
    list->setCurrentIndex(0);
    // QComboBox emits activated only on user interaction, not on setCurrentIndex, so the test
    // emits it to act like a user's choice.
    emit list->activated(0);
    EXPECT_EQ(child<QPlainTextEdit>(s, "Text5")->toPlainText(), QStringLiteral("C>REF(C,1)*1.05"));

    // A text with an error is not saved.
    type(s, QStringLiteral("MA(C)"));
    click(s, "Command2");
    // The refusal repeats the editor's error message, and the stored text stays the one saved
    // before.
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("第1行第1列：MA需要2个参数"));
    EXPECT_EQ(readFormulaTexts(Store(dir.path()))->front().text, "C>REF(C,1)*1.05");

    // A declined confirm keeps the formula; the accepted one removes it from the file and from the
    // list, leaving only the built-ins.
    dialogs.confirmAnswers = {false};
    click(s, "Command8");
    EXPECT_EQ(readFormulaTexts(Store(dir.path()))->size(), 1u);
    dialogs.confirmAnswers = {true};
    click(s, "Command8");
    EXPECT_TRUE(readFormulaTexts(Store(dir.path()))->empty());
    EXPECT_EQ(list->count(), static_cast<int>(builtinFormulas().size()));
}

// A built-in indicator is listed after the book's formulas, marked; choosing it shows its text
// and parameters; it cannot be replaced or deleted; saved under a new name it becomes an
// editable copy in the book with its parameters.
TEST_F(FormulaModeTest, BuiltinFormulasAreListedReadOnlyAndCopiedUnderANewName) {
    Screen* s = open();
    formulaMode(s);
    auto* list = child<QComboBox>(s, "Combo25");
    // Built-ins are listed with a suffix, while the name field shows the bare name.
    const int kdj = list->findText(QStringLiteral("KDJ（内置）"));
    ASSERT_GE(kdj, 0);
    list->setCurrentIndex(kdj);
    emit list->activated(kdj);
    const BuiltinFormula* original = builtinFormula("KDJ");
    ASSERT_NE(original, nullptr);
    EXPECT_EQ(child<QLineEdit>(s, "Text4")->text(), QStringLiteral("KDJ"));
    EXPECT_EQ(child<QPlainTextEdit>(s, "Text5")->toPlainText().toStdString(), original->formula.text);
    auto* table = child<QTableWidget>(s, "Grid3");
    ASSERT_NE(table->item(0, 0), nullptr);
    EXPECT_EQ(table->item(0, 0)->text().toStdString(), original->formula.parameters.front().name);

    // The confirm is answered yes, so the refusal comes from the formula being built in, not from
    // a declined dialog.
    dialogs.confirmAnswers = {true};
    click(s, "Command2");  // 编辑保存
    EXPECT_TRUE(dialogs.messages().last().contains(QStringLiteral("是内置公式，只能查看")))
        << dialogs.messages().last().toStdString();
    dialogs.confirmAnswers = {true};
    click(s, "Command8");  // 删除
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("内置公式“KDJ”不能删除"));
    // Neither refused action wrote anything to the book.
    EXPECT_TRUE(readFormulaTexts(Store(dir.path()))->empty());

    child<QLineEdit>(s, "Text4")->setText(QStringLiteral("我的KDJ"));
    click(s, "Command1");  // 新增保存
    const auto stored = readFormulaTexts(Store(dir.path()));
    ASSERT_TRUE(stored);
    ASSERT_EQ(stored->size(), 1u);
    EXPECT_EQ(stored->front().name, "我的KDJ");
    EXPECT_EQ(stored->front().text, original->formula.text);
    EXPECT_EQ(stored->front().parameters, original->formula.parameters);
    // The copy goes first in the list, as book formulas come before built-ins, and it becomes the
    // current entry.
    EXPECT_EQ(list->itemText(0), QStringLiteral("我的KDJ"));
    EXPECT_EQ(list->currentIndex(), 0);
}

TEST_F(FormulaModeTest, AFormulaRunMarksTheHitsAndOpensTheChartAsTheCommandLineDoes) {
    test::TempDir copy;
    // The copy is taken before the run, so the command line below starts from the same unmarked
    // data, stale mark included.
    fs::copy(dir.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    Screen* s = open();
    formulaMode(s);
    type(s, QStringLiteral("C>REF(C,1)"));
    child<QLineEdit>(s, "Text6")->setText(QStringLiteral("3"));
    click(s, "Command5");
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.messages().join('|').toStdString();
    EXPECT_EQ(chartOpened, 1);
    EXPECT_FALSE(s->isVisible());
    auto* chart = dynamic_cast<test::StandInScreen*>(navigator.find(ScreenId::Chart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->request<ChartRequest>()->side, ChartSide::Screening);
    const auto list = readResultList(dir / kResultListFileName);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].codeText(), "600001");
    const auto days = test::readDays(dir.path(), Market::Shanghai, "600001");
    // A window of 3 over 12 days covers indices 9, 10 and 11; every one of them rises, so all
    // three are marked and earlier days stay 0.
    for (std::size_t i = 0; i < days.size(); ++i) EXPECT_EQ(days[i].ScreenMark, i >= 9 ? 1.0f : 0.0f) << i;
    // 600002 never rises, so its stale mark from SetUp is cleared.
    EXPECT_EQ(test::readDays(dir.path(), Market::Shanghai, "600002")[0].ScreenMark, 0.0f);

    const auto run =
        test::runCli({"--appdir", copy.path().string(), "screen", "sh", "--expr", "C>REF(C,1)", "--window", "3"});
    ASSERT_EQ(run.status, 0) << run.err;
    // Byte equality of the result table and both day files shows the screen and the command line
    // produce the same output from the same input.
    for (const char* file : {"hfcxtbl.tbl", "shdata/600001.day", "shdata/600002.day"})
        EXPECT_EQ(test::readBytes(dir / file), test::readBytes(copy / file)) << file;

    // The chart's exit shows the screen again, still in the formula mode with the formula.
    navigator.open(ScreenId::Screening);
    EXPECT_TRUE(child<QWidget>(s, "FormulaPanel")->isVisible());
    EXPECT_EQ(child<QPlainTextEdit>(s, "Text5")->toPlainText(), QStringLiteral("C>REF(C,1)"));
}

TEST_F(FormulaModeTest, NoHitOrAnErrorKeepsTheScreen) {
    Screen* s = open();
    formulaMode(s);
    // No stock's close satisfies this, so the run reports no hits and stays on the screen.
    type(s, QStringLiteral("C>1000"));
    click(s, "Command5");
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("没找到符合条件的股票")});
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(chartOpened, 0);

    // Column 3 is the M of MAA, after C and >.
    type(s, QStringLiteral("C>MAA"));
    click(s, "Command5");
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("第1行第3列：未知的名称“MAA”"));
    // A window of 0 falls outside 1 … 10000 and is refused before anything runs.
    child<QLineEdit>(s, "Text6")->setText(QStringLiteral("0"));
    type(s, QStringLiteral("C>1"));
    click(s, "Command5");
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("查找天数必须在1到10000之间"));
    EXPECT_EQ(chartOpened, 0);
}

// The parameter table beside the editor: typed in, checked as typed, saved with the formula,
// brought back with it, and used by a run from the screen.
TEST_F(FormulaModeTest, ParametersAreEditedBesideTheTextSavedAndUsedByTheRun) {
    Screen* s = open();
    formulaMode(s);
    auto* table = child<QTableWidget>(s, "Grid3");
    auto* error = child<QLabel>(s, "Label3");
    // Each setItem hands a new item to the table, and each one triggers a fresh check of the
    // formula and its table.
    const auto cell = [&](int row, int column, const char* text) {
        table->setItem(row, column, new QTableWidgetItem(QString::fromUtf8(text)));
    };
    child<QLineEdit>(s, "Text4")->setText(QStringLiteral("新高"));
    type(s, QStringLiteral("C>REF(C,N)"));
    // Column 9 is the N inside REF; it is unknown until the table names it.
    EXPECT_EQ(error->text(), QStringLiteral("第1行第9列：未知的名称“N”"));
    // Row 2 is reported as row 3 (counted from 1); the columns hold name, default, minimum and
    // maximum, and the lower-case n is stored as N.
    cell(2, 0, "n");
    cell(2, 1, "11");
    cell(2, 2, "1");
    EXPECT_EQ(error->text(), QStringLiteral("参数表第3行：参数N的最大值“”不是数"));
    cell(2, 3, "20");
    EXPECT_TRUE(error->text().isEmpty()) << error->text().toStdString();
    click(s, "Command1");
    EXPECT_TRUE(dialogs.shown.empty()) << dialogs.messages().join('|').toStdString();
    // Default 11, minimum 1 and maximum 20 come from columns 1, 2 and 3.
    const std::vector<FormulaText> saved = {{"新高", "C>REF(C,N)", {{"N", 11, 1, 20}}}};
    EXPECT_EQ(*readFormulaTexts(Store(dir.path())), saved);
    const auto bytes = test::readBytes(dir / kFormulaTextsFileName);
    // The exact bytes fix the file layout: a header line, a blank line, the bracketed name, a
    // parameter line in column order, then the text indented by two spaces.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
              "# 禾丰公式 2\n\n[新高]\n参数 N 11 1 20\n  C>REF(C,N)\n");

    // A name the language uses is refused under the editor and at save; the book stays.
    cell(2, 0, "C");
    EXPECT_NE(error->text().indexOf(QStringLiteral("参数“C”已有含义")), -1) << error->text().toStdString();
    dialogs.confirmAnswers = {true};
    // The confirm is accepted, so the refusal comes from the parameter check, and the book keeps
    // the earlier entry.
    click(s, "Command2");
    EXPECT_NE(dialogs.messages().last().indexOf(QStringLiteral("参数“C”已有含义")), -1);
    EXPECT_EQ(*readFormulaTexts(Store(dir.path())), saved);

    // A new default replaces the stored one; selecting the formula brings the table back.
    cell(2, 0, "N");
    cell(2, 1, "12");
    dialogs.confirmAnswers = {true};
    click(s, "Command2");
    EXPECT_EQ(readFormulaTexts(Store(dir.path()))->front().parameters,
              (std::vector<FormulaParameter>{{"N", 12, 1, 20}}));
    type(s, QString());
    // Reloading fills the table from row 0 with the stored parameters and clears the earlier rows,
    // so row 2 is empty.
    emit child<QComboBox>(s, "Combo25")->activated(0);
    EXPECT_EQ(table->item(0, 0)->text(), QStringLiteral("N"));
    EXPECT_EQ(table->item(0, 1)->text(), QStringLiteral("12"));
    EXPECT_EQ(table->item(0, 3)->text(), QStringLiteral("20"));
    EXPECT_EQ(table->item(2, 0), nullptr);

    // The run uses the table's default: 12 days back reaches before the first of the 12 days.
    const auto before = dialogs.shown.size();
    // With N at 12, REF(C,12) on the last day (index 11) would need index -1, before the first
    // day, so nothing hits.
    click(s, "Command5");
    EXPECT_EQ(dialogs.messages().last(), QStringLiteral("没找到符合条件的股票"));
    EXPECT_EQ(dialogs.shown.size(), before + 1);
    // This unsaved edit is enough for the run, because runs read the table rather than the book;
    // REF(C,11) on day 11 compares with day 0, and only 600001 has risen since then.
    cell(0, 1, "11");
    click(s, "Command5");
    EXPECT_EQ(dialogs.shown.size(), before + 1) << dialogs.messages().join('|').toStdString();
    EXPECT_EQ(chartOpened, 1);
    const auto list = readResultList(dir / kResultListFileName);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].codeText(), "600001");
    // 回测 takes the text with the table's parameters.
    navigator.open(ScreenId::Screening);
    // Registered only now, just before Command9 opens it.
    navigator.registerScreen(ScreenId::Backtest,
                             [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Backtest); });
    click(s, "Command9");
    auto* backtest = dynamic_cast<test::StandInScreen*>(navigator.find(ScreenId::Backtest));
    ASSERT_NE(backtest, nullptr);
    ASSERT_NE(backtest->request<BacktestScreenRequest>(), nullptr);
    // The request carries the table's unsaved default of 11, not the stored 12.
    EXPECT_EQ(*backtest->request<BacktestScreenRequest>(),
              (BacktestScreenRequest{"C>REF(C,N)", {FormulaParameter{"N", 11, 1, 20}}}));
}

}  // namespace
}  // namespace hf
