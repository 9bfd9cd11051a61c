/*
 * Exercises the 条件选股 screen through a Navigator rooted in a temporary directory. The tests cover
 * control defaults and layout, adding, overwriting, deleting and selecting records in the formula
 * file, the checks on number and day-count boxes, runs that write the result list and mark stock
 * days, and the signal-formula list. Each test opens the screen through the fixture and drives its
 * widgets by object name. It then reads back the messages ScriptedDialogs recorded and the bytes
 * that reached the directory. Query and Chart are registered as counting StandInScreen factories,
 * so a test can see when control is handed on; several run tests also compare files with what the
 * command-line tool writes for a copy of the same directory.
 */
#include "shell/screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <set>

#include "formula/formula_library.h"
#include "query/formula_codec.h"
#include "query/formula_controls.h"
#include "query/formula_record.h"
#include "query/formula_refusal_cases.h"
#include "query/result_list.h"
#include "query/screening_store_fixture.h"
#include "query/screens/screening_layout.h"
#include "query/screens/search_notice_layout.h"
#include "query/signal_formula.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen_requests.h"
#include "store/settings_file.h"
#include "support/run_cli.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;

using test::StandInScreen;

// Fixture owning a temporary directory, scripted dialogs and a Navigator built from both; the
// members are declared in that order, so dir and dialogs are constructed before navigator uses
// them.
class ScreeningScreenTest : public ::testing::Test {
protected:
    // The screening screens are registered first; Query and Chart are then registered as
    // StandInScreen factories that count their openings through the given int pointers.
    void SetUp() override {
        registerScreeningScreens(navigator);
        navigator.registerScreen(ScreenId::Query,
                                 [this](AppContext& c) { return new StandInScreen(c, ScreenId::Query, &queryOpened); });
        navigator.registerScreen(ScreenId::Chart, [this](AppContext& c) {
            // Records, at the moment the chart is created, whether the wait notice is still open;
            // the hit test expects it gone by then.
            chartSawNotice = navigator.find(ScreenId::SearchNotice) != nullptr;
            return new StandInScreen(c, ScreenId::Chart, &chartOpened);
        });
    }

    // EXPECT rather than ASSERT lets this helper return a value; on failure callers receive
    // nullptr.
    Screen* open() {
        Screen* s = navigator.open(ScreeningRequest{Market::Shanghai});
        EXPECT_NE(s, nullptr);
        return s;
    }
    template <typename T>
    T* child(Screen* s, const QString& name) {
        // A miss records a failure naming the widget and still returns the pointer, which is then
        // null.
        auto* w = s->findChild<T*>(name);
        EXPECT_NE(w, nullptr) << name.toStdString();
        return w;
    }
    // Text1 and Option1 boxes are indexed from zero, as in "Text1_0"; Check and Combo boxes from
    // one, as in "Check1".
    QLineEdit* text1(Screen* s, int i) { return child<QLineEdit>(s, QStringLiteral("Text1_%1").arg(i)); }
    QRadioButton* option(Screen* s, int i) { return child<QRadioButton>(s, QStringLiteral("Option1_%1").arg(i)); }
    QCheckBox* check(Screen* s, int k) { return child<QCheckBox>(s, QStringLiteral("Check%1").arg(k)); }
    QComboBox* combo(Screen* s, int k) { return child<QComboBox>(s, QStringLiteral("Combo%1").arg(k)); }
    void click(Screen* s, const char* name) { child<QPushButton>(s, QString::fromLatin1(name))->click(); }
    // Sends the focus-out event straight to the box, so its leave-time check runs without the
    // window being shown or holding focus.
    void leave(QLineEdit* box) {
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(box, &out);
    }

    // Writes one record per name, numbered from 1, built from the defaults with only the
    // PriceRatio1 day count changed.
    void storeFormulas(const std::vector<std::string>& names, int dayCount8 = 1) {
        for (std::size_t i = 0; i < names.size(); ++i) {
            FormulaRecord r;
            Formula f = Formula::defaults();
            f[GroupId::PriceRatio1].dayCount = dayCount8;  // Text1(8)
            fillRecord(r, f, names[i]);
            r.Switches[kWindowSwitch] = 0;  // saved before the window was kept: from the day counts
            // Index i is written as record i + 1; a failed write stops only this helper, not the
            // calling test.
            ASSERT_TRUE(writeFormula(dir / kFormulaFileName, static_cast<std::int64_t>(i) + 1, r).ok());
        }
    }
    // The whole formula file, compared before and after an action to prove nothing was written.
    std::vector<std::byte> formulaBytes() { return test::readBytes(dir / kFormulaFileName); }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
    // Incremented by the StandInScreen created for Query, through the pointer given in SetUp.
    int queryOpened = 0;
    int chartOpened = 0;
    // Starts true, so it reads false only if the Chart factory ran while no SearchNotice screen
    // was open.
    bool chartSawNotice = true;
};

TEST_F(ScreeningScreenTest, EveryControlInItsDefaultState) {
    Screen* s = open();
    EXPECT_EQ(s->windowTitle(), QStringLiteral("条件选股"));
    EXPECT_FALSE(s->windowFlags() & Qt::WindowCloseButtonHint);
    // All fourteen check boxes start unchecked.
    for (int k = 1; k <= 14; ++k) EXPECT_FALSE(check(s, k)->isChecked()) << k;
    EXPECT_EQ(check(s, 1)->text(), QStringLiteral("反转数"));
    EXPECT_EQ(check(s, 7)->text(), QStringLiteral("ED值2"));
    // The Option1 indexes checked on opening; every other index up to 41 must be unchecked.
    const std::set<int> defaults = {1, 2, 4, 6, 9, 10, 12, 14, 16, 18, 21, 23, 25, 26, 30, 32, 34, 36, 39, 41};
    for (int i = 0; i < 42; ++i) EXPECT_EQ(option(s, i)->isChecked(), defaults.contains(i)) << i;
    // Options 28 and 29 exist with captions but are not shown.
    EXPECT_FALSE(option(s, 28)->isVisibleTo(s));
    EXPECT_FALSE(option(s, 29)->isVisibleTo(s));
    EXPECT_EQ(option(s, 29)->text(), QStringLiteral("大于"));
    EXPECT_EQ(option(s, 2)->text(), QStringLiteral("共有"));
    EXPECT_EQ(option(s, 4)->text(), QStringLiteral("连续"));
    for (int i = 0; i < 12; ++i) EXPECT_EQ(text1(s, i)->text(), QStringLiteral("1")) << i;
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->text(), QStringLiteral("1"));
    EXPECT_TRUE(child<QLineEdit>(s, QStringLiteral("Text2"))->text().isEmpty());
    for (int k = 1; k <= 23; ++k) {
        // Combo15 is the formula list, checked on its own below.
        if (k == 15) continue;
        EXPECT_TRUE(combo(s, k)->currentText().isEmpty()) << k;
        // Item count per combo: Combo1–2 hold 19, Combo13–17 hold 20, Combo6–12 and 21–23 hold 5,
        // and the rest (3–5, 18–20) hold 15; for k = 4 no earlier test matches, so 15.
        const int items = k <= 2 ? 19 : (k >= 13 && k <= 17) ? 20 : (k >= 6 && k <= 12) || k >= 21 ? 5 : 15;
        EXPECT_EQ(combo(s, k)->count(), items) << k;
    }
    EXPECT_EQ(combo(s, 13)->itemText(17), QStringLiteral("今开盘"));
    EXPECT_EQ(combo(s, 2)->itemText(18), QStringLiteral("今最高"));
    EXPECT_EQ(combo(s, 23)->itemText(4), QStringLiteral("ED30"));
    // With an empty formula file the list has no current item.
    EXPECT_EQ(combo(s, 15)->currentIndex(), -1);
    const std::pair<const char*, const char*> buttons[] = {
        {"Command1", "新增保存"}, {"Command2", "编辑保存"}, {"Command5", "开始选股"}, {"Command6", "退出"}};
    for (const auto& [name, caption] : buttons)
        EXPECT_EQ(child<QPushButton>(s, QString::fromLatin1(name))->text(), QString::fromUtf8(caption));

    // Each pair is one group: selecting 大于 clears 小于 and leaves the other pairs alone.
    option(s, 0)->click();
    // Clicking option 0 unchecks only its partner 1; options 2 and 6, in other groups, stay
    // checked.
    EXPECT_FALSE(option(s, 1)->isChecked());
    EXPECT_TRUE(option(s, 2)->isChecked());
    EXPECT_TRUE(option(s, 6)->isChecked());
}

TEST_F(ScreeningScreenTest, EachConditionReadsAsOneSentence) {
    Screen* s = open();
    // The controls of each sentence, left to right on one line.
    const std::vector<std::vector<const char*>> sentences = {
        {"Check1", "Option1_3", "Option1_2", "Text1_1", "Option1_0", "Option1_1", "Text1_0"},
        {"Check2", "Option1_4", "Option1_5", "Text1_2", "Option1_6", "Option1_7", "Text1_3"},
        {"Option1_17", "Option1_16", "Text1_4"},
        {"Check3", "Combo1", "Option1_8", "Option1_9", "Combo2"},
        {"Check9", "Combo3", "Option1_11", "Option1_10", "Combo4"},
        {"Check10", "Combo5", "Option1_13", "Option1_12", "Combo18"},
        {"Check11", "Combo19", "Option1_15", "Option1_14", "Combo20"},
        {"Option1_37", "Option1_36", "Text1_9"},
        {"Check4", "Combo6", "Option1_27", "Option1_26", "Combo7"},
        {"Check12", "Combo8", "Option1_31", "Option1_30", "Combo9"},
        {"Check13", "Combo10", "Option1_33", "Option1_32", "Combo21"},
        {"Check14", "Combo22", "Option1_35", "Option1_34", "Combo23"},
        {"Check8", "Option1_22", "Option1_23", "Text1_8"},
        {"Combo16", "Combo17", "Option1_24", "Option1_25", "Text1_7"},
        {"Check6", "Option1_20", "Option1_21", "Text1_6"},
        {"Combo13", "Combo14", "Option1_19", "Option1_18", "Text1_5"},
        {"Check5", "Combo11", "Option1_38", "Option1_39", "Text1_10"},
        {"Check7", "Combo12", "Option1_40", "Option1_41", "Text1_11"},
    };
    // For every sentence each control must be visible, lie inside the window, start right of the
    // previous one and share its vertical centre.
    for (const auto& sentence : sentences) {
        // A null rect marks the first control, which has no neighbour to compare with.
        QRect previous;
        for (const char* name : sentence) {
            auto* w = s->findChild<QWidget*>(QString::fromLatin1(name));
            ASSERT_NE(w, nullptr) << name;
            EXPECT_TRUE(w->isVisibleTo(s)) << name;
            // Geometry is mapped into screen coordinates because the controls sit inside frames
            // with their own origins.
            const QRect r(w->mapTo(s, QPoint(0, 0)), w->size());
            EXPECT_TRUE(s->rect().contains(r)) << name;
            if (!previous.isNull()) {
                EXPECT_GE(r.left(), previous.right()) << name << " overlaps or stands left of its neighbour";
                EXPECT_EQ(r.center().y(), previous.center().y()) << name << " is not on the line";
            }
            previous = r;
        }
    }
    // The caption of each group frame names it.
    EXPECT_EQ(child<QWidget>(s, QStringLiteral("Frame3"))->property("title").toString(),
              QStringLiteral("焦点价位条件"));
    EXPECT_EQ(child<QWidget>(s, QStringLiteral("Frame4"))->property("title").toString(), QStringLiteral("ED值条件"));
    EXPECT_EQ(child<QWidget>(s, QStringLiteral("Frame5"))->property("title").toString(), QStringLiteral("价位比值1"));
    EXPECT_EQ(child<QWidget>(s, QStringLiteral("Frame6"))->property("title").toString(), QStringLiteral("价位比值2"));
}

// The fixed controls stand where the layout table says, each sentence starts where its kind of
// row starts (its check box first), and the boxes after a caption follow it.
TEST_F(ScreeningScreenTest, ControlsStandWhereTheLayoutTableSays) {
    namespace L = screeningLayout;
    Screen* s = open();
    // Unlike the sentence test, this compares geometry relative to each widget's parent, the
    // coordinates the layout table is written in.
    const auto at = [&](const QString& name) { return child<QWidget>(s, name)->geometry(); };
    // A box of the given width that starts `before` twips right of a row start and has the common
    // row height, converted to pixels by twips::rect.
    const auto row = [](L::RowStart start, int before, int width) {
        return twips::rect(Box{start.x + before, start.y, width, L::kRowHeight});
    };
    // The window size is given by the table in twips and converted the same way.
    EXPECT_EQ(s->size(), twips::size(L::kWindowWidth, L::kWindowHeight));
    // Controls placed from fixed boxes of the layout table, each compared with its converted box.
    const std::pair<const char*, Box> fixed[] = {{"Label1", L::kHeading},
                                                 {"Combo15", L::kList},
                                                 {L::kDeleteName, L::kDelete},
                                                 {"ModeSwitch", L::kModeSwitch},
                                                 {"FormulaPanel", L::kFormulaPanel},
                                                 {"Combo24", L::kSignal},
                                                 {"Label2", L::kHint}};
    for (const auto& [name, box] : fixed) EXPECT_EQ(at(QString::fromLatin1(name)), twips::rect(box)) << name;
    // Each button's box comes from boxOf and its caption from the same table entry.
    for (const auto& b : L::kButtons) {
        EXPECT_EQ(at(QString::fromLatin1(b.name)), twips::rect(L::boxOf(b))) << b.name;
        EXPECT_EQ(child<QPushButton>(s, QString::fromLatin1(b.name))->text(), QString::fromUtf8(b.caption));
    }
    for (const FrameLayout& f : formulaFrames())
        EXPECT_EQ(at(QString::fromLatin1(f.name)), twips::rect(f.box)) << f.name;
    // The two mode options sit side by side at the top of their parent; Option2_1 starts one
    // kModeOptionWidth to the right of Option2_0.
    for (int k = 0; k < 2; ++k)
        EXPECT_EQ(at(QStringLiteral("Option2_%1").arg(k)),
                  twips::rect(Box{k * L::kModeOptionWidth, 0, L::kModeOptionWidth, L::kRowHeight}));

    // A caption stands lower and shorter than the boxes of its row.
    struct Caption {
        const char* text;
        L::RowStart start;
        int width;
    };
    // The captions are found by their text; each is inset by kLabelTopInset from the row top and
    // is shorter by twice that inset.
    for (const Caption& c : {Caption{L::kListCaption, L::kListRowAt, L::kListCaptionWidth},
                             Caption{L::kSignalCaption, L::kSignalRowAt, L::kSignalCaptionWidth}}) {
        const auto labels = s->findChildren<QLabel*>();
        const auto found = std::find_if(labels.begin(), labels.end(),
                                        [&](QLabel* l) { return l->text() == QString::fromUtf8(c.text); });
        ASSERT_NE(found, labels.end()) << c.text;
        EXPECT_EQ((*found)->geometry(), twips::rect(Box{c.start.x, c.start.y + L::kLabelTopInset, c.width,
                                                        L::kRowHeight - 2 * L::kLabelTopInset}));
    }
    // The name box follows its caption, and the search-days box follows the text before it.
    EXPECT_EQ(at(QStringLiteral("Text2")), row(L::kNameRowAt, L::kNameCaptionWidth, L::kNameWidth));
    EXPECT_EQ(at(QStringLiteral("Text3")), row(L::kSearchRowAt, L::kSearchBeforeWidth, L::kSearchDaysWidth));
    // 反转数: its day count after the check box, its gap and the pair of 连续|共有.
    EXPECT_EQ(at(QStringLiteral("Text1_1")),
              row(L::kSingleLineAt, L::kSingleCheckWidth + L::kGapAfterCheck + L::kPairWidth, L::kDayCountWidth));
    // The spare option pair is one widget named after both spare indexes, at the start of its row.
    EXPECT_EQ(at(QStringLiteral("Pair%1_%2").arg(kSpareOptions[0]).arg(kSpareOptions[1])),
              row(L::kSpareRowAt, 0, L::kPairWidth));

    // Every entry of the condition table has its check box at the row start for its kind, at
    // offset zero and with that kind's check width.
    for (const ConditionControls& c : conditionTable()) {
        const auto [start, width] = [&]() -> std::pair<L::RowStart, int> {
            switch (c.kind) {
                case ConditionKind::Reversal:
                case ConditionKind::VolumeRatio:
                    return {L::kSingleLineAt, L::kSingleCheckWidth};
                case ConditionKind::Focus:
                case ConditionKind::Ed:
                    return {{L::kComparisonFirstAt.x, L::kComparisonFirstAt.y + L::kComparisonStep * c.line},
                            L::kComparisonCheckWidth};
                case ConditionKind::PriceRatio:
                    return {L::kRatioHeadAt, L::kRatioCheckWidth};
                case ConditionKind::EdValue:
                    // EdValue leaves the switch and takes the shared return below, stepping by
                    // kEdValueStep per line.
                    break;
            }
            return {{L::kEdValueFirstAt.x, L::kEdValueFirstAt.y + L::kEdValueStep * c.line}, L::kEdValueCheckWidth};
        }();
        EXPECT_EQ(at(QStringLiteral("Check%1").arg(c.check)), row(start, 0, width)) << c.name;
    }
}

// The wait window of a run: its size and the notice filling it.
TEST_F(ScreeningScreenTest, SearchNoticeFillsItsWindow) {
    namespace L = searchNoticeLayout;
    // The wait notice is opened on its own by id, without a run.
    Screen* notice = navigator.open(ScreenId::SearchNotice);
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->windowTitle(), QStringLiteral("查找股票"));
    EXPECT_EQ(notice->size(), twips::size(L::kWindowWidth, L::kWindowHeight));
    auto* label = child<QLabel>(notice, QStringLiteral("Label1"));
    EXPECT_EQ(label->geometry(), twips::rect(L::kNotice));
    EXPECT_EQ(label->text(), QStringLiteral("正在查找股票，请稍后。"));
}

TEST_F(ScreeningScreenTest, NewFileFirstAddWritesRecordOne) {
    Screen* s = open();
    // Opening the screen creates the formula file, empty, so the list holds no items.
    EXPECT_TRUE(fs::exists(dir / kFormulaFileName));
    EXPECT_EQ(combo(s, 15)->count(), 0);
    // The blanks around the name are dropped on saving, as the stored name shows.
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("  短线  "));
    check(s, 3)->setChecked(true);
    combo(s, 1)->setEditText(QStringLiteral("焦点3"));
    text1(s, 4)->setText(QStringLiteral("2.5"));
    click(s, "Command1");
    // With no scripted answers the one question is accepted, since a record is then written.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("你确认要增加此公式吗"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("增加公司"));
    ASSERT_EQ(combo(s, 15)->count(), 1);
    // The item reads as it does after the screen is opened again, and the new formula is the
    // selected one.
    EXPECT_EQ(combo(s, 15)->itemText(0), QStringLiteral("1 -- 短线"));
    EXPECT_EQ(combo(s, 15)->currentIndex(), 0);
    auto stored = loadFormulaFile(dir / kFormulaFileName);
    ASSERT_EQ(stored->records.size(), 1u);
    const FormulaRecord& r = stored->records[0];
    EXPECT_EQ(r.nameText(), "短线");
    // A checked box is stored as -1 in the Switches slot of its number.
    EXPECT_EQ(r.Switches[3], -1);
    EXPECT_EQ(r.Numbers[4], 2.5);
    // The operand is stored with trailing blanks after its text.
    EXPECT_EQ(r.operandStored(1), "焦点3     ");
    EXPECT_EQ(r.Choices[9], -1);
    EXPECT_EQ(r.Tag, 0);
}

TEST_F(ScreeningScreenTest, ListOfTwoThenAddAndEmptyName) {
    // Two stored records make the list read "1 -- 甲" and "2 -- 乙", numbered from one.
    storeFormulas({"甲", "乙"});
    Screen* s = open();
    ASSERT_EQ(combo(s, 15)->count(), 2);
    EXPECT_EQ(combo(s, 15)->itemText(0), QStringLiteral("1 -- 甲"));
    EXPECT_EQ(combo(s, 15)->itemText(1), QStringLiteral("2 -- 乙"));
    const auto before = formulaBytes();

    // The refusal also fills Text2 with a suggested name, 公式3 for a file of two records, and
    // writes nothing.
    click(s, "Command1");  // empty name: refused before the question
    EXPECT_EQ(dialogs.messages(), (QStringList{QStringLiteral("请输入公式的名称")}));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("公式无名称"));
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text2"))->text(), QStringLiteral("公式3"));
    EXPECT_EQ(formulaBytes(), before);

    click(s, "Command1");  // now named 公式3
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("你确认要增加此公式吗"));
    EXPECT_EQ(combo(s, 15)->itemText(2), QStringLiteral("3 -- 公式3"));
    // Three records, each 743 bytes long.
    EXPECT_EQ(formulaBytes().size(), 3u * 743);
}

TEST_F(ScreeningScreenTest, DuplicateNameShownForEveryEqualRecord) {
    // Two records share the name 甲, so a save under that name gets one refusal per equal record.
    storeFormulas({"甲", "乙", "甲"});
    Screen* s = open();
    const auto before = formulaBytes();
    // The leading blank is dropped before names are compared, so " 甲" matches.
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral(" 甲"));
    click(s, "Command1");
    ASSERT_EQ(dialogs.shown.size(), 2u);  // no question: the refusals come first
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("公式中已有此名称公式,请输入新公式名称"));
    EXPECT_EQ(dialogs.shown[1].title, QStringLiteral("名称重复"));
    EXPECT_EQ(formulaBytes(), before);
    EXPECT_EQ(combo(s, 15)->count(), 3);
}

TEST_F(ScreeningScreenTest, CancelledAddWritesNothing) {
    Screen* s = open();
    // The one scripted answer turns down the confirmation, and the file stays zero bytes long.
    dialogs.confirmAnswers = {false};
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("x"));
    click(s, "Command1");
    EXPECT_EQ(fs::file_size(dir / kFormulaFileName), 0u);
}

TEST_F(ScreeningScreenTest, A256thFormulaIsRefused) {
    // A file of 255 zero-filled records is full: its list shows 255 items.
    test::writeBytes(dir / kFormulaFileName, std::vector<std::byte>(743 * 255, std::byte{0}));
    Screen* s = open();
    EXPECT_EQ(combo(s, 15)->count(), 255);
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("新"));
    click(s, "Command1");
    // Only the full-file refusal is shown; no question is asked, and the file size and list count
    // stay the same.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("公式已满"));
    EXPECT_EQ(fs::file_size(dir / kFormulaFileName), 743u * 255);
    EXPECT_EQ(combo(s, 15)->count(), 255);
}

TEST_F(ScreeningScreenTest, DamagedFormulaFileOpensAndSaysWhatIsWrong) {
    // One whole record plus ten spare bytes: the whole record is listed, and the message names the
    // record size.
    test::writeBytes(dir / kFormulaFileName, std::vector<std::byte>(743 + 10, std::byte{0}));
    Screen* s = open();
    EXPECT_EQ(combo(s, 15)->count(), 1);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("公式文件有误"));
    EXPECT_TRUE(dialogs.shown[0].message.contains(QStringLiteral("743")));
}

TEST_F(ScreeningScreenTest, OverwriteChecks) {
    Screen* s = open();
    // The three refusals arrive in this order, and Text2 is then given the suggested name 公式0.
    click(s, "Command2");  // nothing selected, empty name, empty file: refused without the question
    EXPECT_EQ(dialogs.messages(),
              (QStringList{QStringLiteral("没有选择公式，请用<新增公式>加入公式"), QStringLiteral("请输入公式的名称"),
                           QStringLiteral("公式库中没有存公式，请用<新增公式>加入公式")}));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("公式为空"));
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text2"))->text(), QStringLiteral("公式0"));
    EXPECT_EQ(fs::file_size(dir / kFormulaFileName), 0u);
}

// Stored operands and names keep their padding blanks; a selected formula must still show the
// start of each text ("今收盘", not "收盘    " scrolled to its end).
TEST_F(ScreeningScreenTest, SelectedFormulaShowsTheStartOfEachPaddedText) {
    FormulaRecord r;
    Formula f = Formula::defaults();
    f[ConditionId::Focus1].left = "今收盘";  // Combo1
    f[ConditionId::Focus1].right = "焦点3";  // Combo2
    // The record holds a left and a right operand for the first focus condition.
    fillRecord(r, f, "量比放大");
    ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 1, r).ok());
    Screen* s = open();
    s->show();
    combo(s, 15)->setCurrentIndex(0);
    // setCurrentIndex alone does not emit activated, so the signal is emitted to act as the user's
    // choice.
    emit combo(s, 15)->activated(0);
    // The operand comes back with its stored padding.
    EXPECT_EQ(combo(s, 1)->currentText(), QStringLiteral("今收盘    "));
    for (int k : {1, 2, 3}) EXPECT_EQ(combo(s, k)->lineEdit()->cursorPosition(), 0) << "Combo" << k;
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text2"))->cursorPosition(), 0);
}

TEST_F(ScreeningScreenTest, SelectShowsTheFormulaAndOverwriteRenamesTheItem) {
    // Both records store 7 as the day count read back in Text1_8.
    storeFormulas({"甲", "乙"}, 7);
    Screen* s = open();
    combo(s, 15)->setCurrentIndex(1);
    emit combo(s, 15)->activated(1);
    // Text3 shows 7, the only day count above 1, because these records keep no window of their
    // own.
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->text(), QStringLiteral("7"));
    EXPECT_EQ(text1(s, 8)->text(), QStringLiteral("7"));
    // The stored name comes back padded, 乙 followed by eighteen blanks.
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text2"))->text(),
              QStringLiteral("乙") + QString(18, QLatin1Char(' ')));
    EXPECT_TRUE(dialogs.shown.empty());

    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("丙"));
    text1(s, 0)->setText(QStringLiteral("1.5"));
    check(s, 1)->setChecked(true);
    // Overwrites the selected second record; the first record keeps its name.
    click(s, "Command2");
    auto stored = loadFormulaFile(dir / kFormulaFileName);
    EXPECT_EQ(stored->records[1].nameText(), "丙");
    EXPECT_EQ(stored->records[1].Numbers[0], 1.5);
    EXPECT_EQ(stored->records[1].Switches[1], -1);
    EXPECT_EQ(stored->records[0].nameText(), "甲");
    // The item reads as after reopening the screen: with the new name.
    EXPECT_EQ(combo(s, 15)->itemText(1), QStringLiteral("2 -- 丙"));

    // Selecting it again shows what was stored.
    emit combo(s, 15)->activated(1);
    EXPECT_EQ(text1(s, 0)->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(check(s, 1)->isChecked());
}

TEST_F(ScreeningScreenTest, NumberAndDayCountChecks) {
    Screen* s = open();
    QLineEdit* box = text1(s, 0);
    box->clear();
    dialogs.shown.clear();
    QTest::keyClicks(box, QStringLiteral("a"));
    // Typing a letter shows nothing yet.
    EXPECT_TRUE(dialogs.shown.empty());  // checked on leaving, not while typing
    leave(box);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("请输入数字"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("数字"));
    // A rejected number is replaced by 0.
    EXPECT_EQ(box->text(), QStringLiteral("0"));

    dialogs.shown.clear();
    QLineEdit* days = text1(s, 9);
    // A day count of 0 is raised to 1 with a message.
    days->setText(QStringLiteral("0"));
    leave(days);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("天数有误，天数至少为1，已改为1"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("错误"));
    EXPECT_EQ(days->text(), QStringLiteral("1"));

    dialogs.shown.clear();
    // A window of 10 with a day count of 12: the count stays, and Text3 is raised to 12.
    child<QLineEdit>(s, QStringLiteral("Text3"))->setText(QStringLiteral("10"));
    days->setText(QStringLiteral("12"));
    leave(days);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("大于总查找天数,请更改查找天数"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("天数过多"));
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->text(), QStringLiteral("12"));
}

TEST_F(ScreeningScreenTest, OnlyBlanksMayStandAroundANumber) {
    Screen* s = open();
    // Leading or trailing tabs and spaces pass, and so does exponent notation; an ideographic
    // space, a second decimal point or an empty box fails.
    const std::pair<QString, bool> rows[] = {
        {QStringLiteral(" 2.5 "), true}, {QStringLiteral("-1e3"), true},   {QStringLiteral("5\u3000"), false},
        {QStringLiteral("\t5"), true},   {QStringLiteral("1.2.3"), false}, {QString(), false},
    };
    for (const auto& [text, ok] : rows) {
        dialogs.shown.clear();
        // Resetting to "1" first makes each row start from a known good value.
        text1(s, 3)->setText(QStringLiteral("1"));
        text1(s, 3)->setText(text);
        leave(text1(s, 3));
        EXPECT_EQ(dialogs.shown.empty(), ok) << text.toStdString();
        // Accepted text stays exactly as typed, blanks included; a refused one becomes "0".
        EXPECT_EQ(text1(s, 3)->text(), ok ? text : QStringLiteral("0")) << text.toStdString();
    }
}

TEST_F(ScreeningScreenTest, ExitShowsTheQueryScreen) {
    Screen* s = open();
    click(s, "Command6");
    // Lets pending events run before the Query count and the screening screen's removal are
    // checked.
    QApplication::processEvents();
    EXPECT_EQ(queryOpened, 1);
    EXPECT_EQ(navigator.find(ScreenId::Screening), nullptr);
}

// After 新增保存 the new formula is the selected one: the next 编辑保存 changes it, not the
// formula that was selected before.
TEST_F(ScreeningScreenTest, AddSelectsTheNewFormulaSoOverwriteChangesIt) {
    storeFormulas({"甲", "乙"});
    Screen* s = open();
    // The first record is selected, so the add must move the selection to the new third item.
    combo(s, 15)->setCurrentIndex(0);
    emit combo(s, 15)->activated(0);
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("丙"));
    click(s, "Command1");
    EXPECT_EQ(combo(s, 15)->currentIndex(), 2);
    // A copy of record 1, to prove the next overwrite leaves it alone.
    const auto first = loadFormulaFile(dir / kFormulaFileName)->records[0];

    check(s, 1)->setChecked(true);
    // Overwrites the newly added record, not the one selected before the add.
    click(s, "Command2");
    const auto stored = loadFormulaFile(dir / kFormulaFileName);
    ASSERT_EQ(stored->records.size(), 3u);
    EXPECT_EQ(stored->records[0].nameText(), "甲");
    EXPECT_EQ(stored->records[0].Switches, first.Switches);
    EXPECT_EQ(stored->records[2].nameText(), "丙");
    EXPECT_EQ(stored->records[2].Switches[1], -1);
}

// A switched-on condition whose operand names no value of its list is refused by name, at a
// save and at a run; nothing is written.
TEST_F(ScreeningScreenTest, AnOperandTypoIsRefusedByName) {
    Screen* s = open();
    check(s, 3)->setChecked(true);
    // 焦点5 is not an item of Combo1, while 焦点3 in Combo2 is valid.
    combo(s, 1)->setEditText(QStringLiteral("焦点5"));
    combo(s, 2)->setEditText(QStringLiteral("焦点3"));
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("短线"));
    const QString refusal = QStringLiteral("焦点价位条件1中的“焦点5”不是可选的数值名称，请从列表中选择");
    click(s, "Command1");
    EXPECT_EQ(dialogs.messages(), (QStringList{refusal}));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("数值名称有误"));
    EXPECT_EQ(fs::file_size(dir / kFormulaFileName), 0u);
    EXPECT_EQ(combo(s, 15)->count(), 0);

    dialogs.shown.clear();
    // The run stops at the same refusal: no chart and no result list.
    click(s, "Command5");
    EXPECT_EQ(dialogs.messages(), QStringList{refusal});
    EXPECT_EQ(chartOpened, 0);
    EXPECT_FALSE(fs::exists(dir / kResultListFileName));

    // Switched off, the typo stands in a box that is not read.
    check(s, 3)->setChecked(false);
    click(s, "Command1");
    // With the condition off, the add writes one 743-byte record.
    EXPECT_EQ(fs::file_size(dir / kFormulaFileName), 743u);
}

// While typing, a number box takes any partial text; it is checked on leaving the box and
// before a save or a run.
TEST_F(ScreeningScreenTest, NumberBoxesTakePartialInputWhileTyping) {
    Screen* s = open();
    QLineEdit* box = text1(s, 10);  // the number of ED值1
    box->clear();
    // Each partial step of "-1.5e2" is taken while typing, and the finished number passes on
    // leaving.
    QTest::keyClicks(box, QStringLiteral("-1.5e2"));
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(box->text(), QStringLiteral("-1.5e2"));
    leave(box);
    EXPECT_TRUE(dialogs.shown.empty());

    // A lone sign, a lone point, a missing exponent and an empty box raise no message when set,
    // but each is refused on leaving and becomes "0".
    for (const QString& partial : {QStringLiteral("-"), QStringLiteral("."), QStringLiteral("1e"), QString()}) {
        dialogs.shown.clear();
        box->setText(partial);
        EXPECT_TRUE(dialogs.shown.empty()) << partial.toStdString();
        leave(box);
        EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("请输入数字")}) << partial.toStdString();
        EXPECT_EQ(box->text(), QStringLiteral("0"));
    }

    // A save or a run with a partial number stops at the number check.
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("x"));
    // For an add and for a run alike, the partial number is caught, reset to 0, and nothing is
    // written.
    for (const char* button : {"Command1", "Command5"}) {
        dialogs.shown.clear();
        box->setText(QStringLiteral("1e"));
        click(s, button);
        EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("请输入数字"))) << button;
        EXPECT_EQ(box->text(), QStringLiteral("0")) << button;
    }
    EXPECT_EQ(fs::file_size(dir / kFormulaFileName), 0u);
    EXPECT_FALSE(fs::exists(dir / kResultListFileName));
}

// Leaving a day-count box says what is wrong with the count and what it became.
TEST_F(ScreeningScreenTest, DayCountMessagesSayWhatIsWrong) {
    Screen* s = open();
    // A window of 255 keeps the too-many-days message out of these rows.
    child<QLineEdit>(s, QStringLiteral("Text3"))->setText(QStringLiteral("255"));
    struct Row {
        QString typed;
        QString message;
        QString after;
    };
    // Counts below 1 become 1, a fraction is cut to its whole part (2.5 becomes 2), counts above
    // 255 become 255, and 7 passes without a message.
    const Row rows[] = {
        {QStringLiteral("0"), QStringLiteral("天数有误，天数至少为1，已改为1"), QStringLiteral("1")},
        {QStringLiteral("-3"), QStringLiteral("天数有误，天数至少为1，已改为1"), QStringLiteral("1")},
        {QStringLiteral("2.5"), QStringLiteral("天数有误，不能为小数，已改为2"), QStringLiteral("2")},
        {QStringLiteral("300"), QStringLiteral("天数有误，天数最多为255，已改为255"), QStringLiteral("255")},
        {QStringLiteral("7"), QString(), QStringLiteral("7")},
    };
    QLineEdit* days = text1(s, 4);  // 焦点价位条件
    for (const Row& r : rows) {
        dialogs.shown.clear();
        days->setText(r.typed);
        leave(days);
        EXPECT_EQ(dialogs.messages(), r.message.isEmpty() ? QStringList{} : QStringList{r.message})
            << r.typed.toStdString();
        EXPECT_EQ(days->text(), r.after) << r.typed.toStdString();
    }
}

// The list reads the same before and after the screen is opened again; a name cut to 20 bytes
// is shown cut at once.
TEST_F(ScreeningScreenTest, ListAndNameReadTheSameAfterReopening) {
    storeFormulas({"甲"});
    Screen* s = open();
    QLineEdit* name = child<QLineEdit>(s, QStringLiteral("Text2"));
    // The name is cut on saving, and the box shows the cut name at once.
    name->setText(QStringLiteral("一二三四五六七八九十十一十二"));  // 26 bytes in GBK
    click(s, "Command1");
    EXPECT_EQ(name->text(), QStringLiteral("一二三四五六七八九十"));
    combo(s, 15)->setCurrentIndex(0);
    emit combo(s, 15)->activated(0);
    name->setText(QStringLiteral("改名"));
    // Renames record 1, so the list is rebuilt with the new name.
    click(s, "Command2");
    QStringList before;
    for (int i = 0; i < combo(s, 15)->count(); ++i) before << combo(s, 15)->itemText(i);
    EXPECT_EQ(before, (QStringList{QStringLiteral("1 -- 改名"), QStringLiteral("2 -- 一二三四五六七八九十")}));

    // Exits, then opens a fresh screen that builds its list from the file.
    click(s, "Command6");
    QApplication::processEvents();
    Screen* again = open();
    QStringList after;
    for (int i = 0; i < combo(again, 15)->count(); ++i) after << combo(again, 15)->itemText(i);
    EXPECT_EQ(after, before);
}

// 删除公式 asks first; the formulas after the deleted one move up and the file is replaced whole.
TEST_F(ScreeningScreenTest, DeleteAsksThenMovesTheLaterFormulasUp) {
    storeFormulas({"甲", "乙", "丙"});
    const auto bytes = formulaBytes();
    Screen* s = open();
    EXPECT_EQ(child<QPushButton>(s, QStringLiteral("Command7"))->text(), QStringLiteral("删除公式"));

    // With no selection the delete is refused before any question.
    click(s, "Command7");  // nothing selected
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("没有选择公式，请先在列表中选择要删除的公式")});

    combo(s, 15)->setCurrentIndex(1);
    emit combo(s, 15)->activated(1);
    dialogs.shown.clear();
    // The single scripted "no" leaves the file byte for byte the same.
    dialogs.confirmAnswers = {false};
    click(s, "Command7");
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("你确认要删除公式“乙”吗？删除后不能恢复")});
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("删除公式"));
    EXPECT_EQ(formulaBytes(), bytes);

    // The scripted answer is used up, so this confirmation is accepted and record 2 is removed.
    click(s, "Command7");
    // Expected file: the first 743 bytes followed by everything from byte 1486 on, records 1 and
    // 3.
    std::vector<std::byte> want(bytes.begin(), bytes.begin() + 743);
    want.insert(want.end(), bytes.begin() + 2 * 743, bytes.end());
    EXPECT_EQ(formulaBytes(), want);
    ASSERT_EQ(combo(s, 15)->count(), 2);
    EXPECT_EQ(combo(s, 15)->itemText(1), QStringLiteral("2 -- 丙"));  // numbered as the CLI numbers it
    // After the delete no item is selected.
    EXPECT_EQ(combo(s, 15)->currentIndex(), -1);
    // No file with "tmp" in its name is left in the directory after the file is replaced.
    for (const auto& e : fs::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find("tmp"), std::string::npos) << e.path();

    // 编辑保存 now has no selection to write over.
    dialogs.shown.clear();
    click(s, "Command2");
    EXPECT_TRUE(dialogs.messages().contains(QStringLiteral("没有选择公式，请用<新增公式>加入公式")));
    EXPECT_EQ(formulaBytes(), want);
}

// The refusals the CLI prints for the same files, word for word, in the screen's message boxes.
TEST_F(ScreeningScreenTest, SameRefusalsAsTheCommandLine) {
    // Each case gets its own directory with one Shanghai stock of ten days, its own dialogs and
    // its own navigator.
    for (const test::RefusalCase& c : test::refusalCases()) {
        test::TempDir caseDir;
        test::writeNames(caseDir.path(), Market::Shanghai, {{"600001", "甲"}});
        test::writeDays(caseDir.path(), Market::Shanghai, "600001", test::plainDays(10));
        const auto file = caseDir / kFormulaFileName;
        // The case writes the formula file it is about before the screen opens.
        c.setup(file);
        test::ScriptedDialogs caseDialogs;
        Navigator caseNavigator{caseDir.path(), caseDialogs};
        registerScreeningScreens(caseNavigator);
        Screen* s = caseNavigator.open(ScreeningRequest{Market::Shanghai});
        ASSERT_NE(s, nullptr);
        // Some cases fail only when the first record is run; the others are expected to be refused
        // while the screen opens.
        if (c.screenStep == test::ScreenStep::SelectFirstAndRun) {
            auto* list = s->findChild<QComboBox*>(QStringLiteral("Combo15"));
            list->setCurrentIndex(0);
            emit list->activated(0);
            s->findChild<QPushButton*>(QStringLiteral("Command5"))->click();
        }
        // The case's expected text must be among the recorded messages; all messages are printed
        // on failure.
        EXPECT_TRUE(caseDialogs.messages().contains(QString::fromStdString(test::expectedText(c, file))))
            << c.name << ": " << caseDialogs.messages().join(QStringLiteral(" | ")).toStdString();
        EXPECT_FALSE(fs::exists(caseDir / kResultListFileName)) << c.name;
        caseNavigator.close(s);
    }
}

// Adds two Shanghai stocks of twelve days each to the store for run tests.
class ScreeningRunScreenTest : public ScreeningScreenTest {
protected:
    void SetUp() override {
        ScreeningScreenTest::SetUp();
        test::writeNames(dir.path(), Market::Shanghai, {{"600001", "甲"}, {"600002", "乙"}});
        auto days = test::plainDays(12);
        // Day index 10 of 600001 is the only day with a reversal count above 5.
        days[10].ReversalCount = 9;
        // An old screen mark on day 0 shows whether a run clears marks (the hit test) or is
        // refused before writing (the window test).
        days[0].ScreenMark = 1;
        test::writeDays(dir.path(), Market::Shanghai, "600001", days);
        test::writeDays(dir.path(), Market::Shanghai, "600002", test::plainDays(12));
    }
};

TEST_F(ScreeningRunScreenTest, HitsOpenTheChartWithTheScreenHidden) {
    Screen* s = open();
    check(s, 1)->setChecked(true);  // 反转数 大于 5
    option(s, 0)->click();
    text1(s, 0)->setText(QStringLiteral("5"));
    // Text1_2 and Text1_6 belong to groups that are switched off.
    text1(s, 2)->setText(QStringLiteral("5"));  // switched-off groups still size the window
    text1(s, 6)->setText(QStringLiteral("8"));
    child<QLineEdit>(s, QStringLiteral("Text3"))->setText(QStringLiteral("3"));
    click(s, "Command5");
    // The run raises the window from 3 to 8, the largest of the day counts 5 and 8, even though
    // their groups are off.
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->text(), QStringLiteral("8"));
    EXPECT_EQ(chartOpened, 1);
    auto* chart = dynamic_cast<StandInScreen*>(navigator.find(ScreenId::Chart));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(*chart->request<ChartRequest>(), ChartRequest{.side = ChartSide::Screening});
    // The notice was closed before the Chart factory ran.
    EXPECT_FALSE(chartSawNotice);
    // The screening screen is kept, only hidden.
    EXPECT_EQ(navigator.find(ScreenId::Screening), s);
    EXPECT_FALSE(s->isVisible());
    EXPECT_EQ(navigator.find(ScreenId::SearchNotice), nullptr);
    const auto list = readResultList(dir / kResultListFileName);
    ASSERT_EQ(list->size(), 1u);
    EXPECT_EQ((*list)[0].codeText(), "600001");
    const auto days = test::readDays(dir.path(), Market::Shanghai, "600001");
    // The hit day is marked and the old mark on day 0 is cleared.
    EXPECT_EQ(days[10].ScreenMark, 1.0f);
    EXPECT_EQ(days[0].ScreenMark, 0.0f);
    EXPECT_TRUE(dialogs.shown.empty());

    // The chart's exit shows the same screen again, with its state.
    navigator.open(ScreenId::Screening);
    EXPECT_TRUE(s->isVisible());
    EXPECT_TRUE(check(s, 1)->isChecked());
}

TEST_F(ScreeningRunScreenTest, NoHitShowsTheMessageAndTheScreenAgain) {
    Screen* s = open();
    check(s, 1)->setChecked(true);
    option(s, 0)->click();
    text1(s, 0)->setText(QStringLiteral("50"));
    click(s, "Command5");
    // A run with a threshold of 50 finds nothing; the screen stays visible and the chart never
    // opens.
    EXPECT_EQ(dialogs.messages(), QStringList{QStringLiteral("没找到符合条件的股票")});
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("无股票"));
    EXPECT_EQ(chartOpened, 0);
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(navigator.find(ScreenId::SearchNotice), nullptr);
    // The old mark on day 0 is cleared even though nothing was found.
    EXPECT_EQ(test::readDays(dir.path(), Market::Shanghai, "600001")[0].ScreenMark, 0.0f);
}

TEST_F(ScreeningRunScreenTest, AWindowAbove255IsRefusedBeforeAnyWrite) {
    Screen* s = open();
    child<QLineEdit>(s, QStringLiteral("Text3"))->setText(QStringLiteral("300"));
    click(s, "Command5");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    // The run is refused before any write: the old mark stays and no result list exists.
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("天数有误"));
    EXPECT_TRUE(s->isVisible());
    EXPECT_EQ(chartOpened, 0);
    EXPECT_EQ(test::readDays(dir.path(), Market::Shanghai, "600001")[0].ScreenMark, 1.0f);
    EXPECT_FALSE(fs::exists(dir / kResultListFileName));
}

TEST_F(ScreeningRunScreenTest, ScreenAndCommandLineWriteTheSameFiles) {
    // A stored formula run from the screen here and from hefeng-cli on a copy of the store.
    Formula f = Formula::defaults();
    // Reversal above 5, with a Focus day count of 6 that sets the window.
    f[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
    f[GroupId::Focus].dayCount = 6;
    FormulaRecord r;
    fillRecord(r, f, "反转");
    r.Switches[kWindowSwitch] = 0;  // saved before the window was kept: it follows the day counts
    ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 1, r).ok());
    test::TempDir copy;
    // The copy is taken before the run, so the command line works on an untouched store.
    fs::copy(dir.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    Screen* s = open();
    combo(s, 15)->setCurrentIndex(0);
    emit combo(s, 15)->activated(0);
    // Selecting the record shows the window 6, taken from the Focus day count.
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->text(), QStringLiteral("6"));
    click(s, "Command5");
    EXPECT_EQ(chartOpened, 1);

    // The command line picks the same record by its number.
    const auto run = test::runCli({"--appdir", copy.path().string(), "screen", "sh", "--number", "1"});
    ASSERT_EQ(run.status, 0) << run.err;
    // The result table and both day files must match byte for byte.
    for (const char* file : {"hfcxtbl.tbl", "shdata/600001.day", "shdata/600002.day"})
        EXPECT_EQ(test::readBytes(dir / file), test::readBytes(copy / file)) << file;
}

TEST_F(ScreeningRunScreenTest, ASavedWindowFindsInTheCommandLineWhatTheScreenFound) {
    // 反转数 共有 1 天 大于 5 in the last 3 days: the 11th of 12 days qualifies, the 12th not.
    Screen* s = open();
    check(s, 1)->setChecked(true);
    option(s, 0)->click();
    text1(s, 0)->setText(QStringLiteral("5"));
    child<QLineEdit>(s, QStringLiteral("Text3"))->setText(QStringLiteral("3"));
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("三天反转"));
    // Saves the formula with its window of 3, then closes the screen so the next open reads it
    // from the file.
    click(s, "Command1");
    navigator.close(s);
    test::TempDir copy;
    fs::copy(dir.path(), copy.path(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);

    s = open();  // loaded again, the formula shows the window it was saved with
    combo(s, 15)->setCurrentIndex(0);
    emit combo(s, 15)->activated(0);
    EXPECT_EQ(child<QLineEdit>(s, QStringLiteral("Text3"))->text(), QStringLiteral("3"));
    click(s, "Command5");
    EXPECT_EQ(chartOpened, 1);

    // The command line finds the saved formula by name.
    const auto run = test::runCli({"--appdir", copy.path().string(), "screen", "sh", "--formula", "三天反转"});
    ASSERT_EQ(run.status, 0) << run.err;
    // One result row: 600001 with its single hit date.
    EXPECT_EQ(run.out, "Code\tName\tHitDates\n600001\t甲\t20240111\n");
    // The summary on standard error gives the stock count, the hit count and the window.
    EXPECT_EQ(run.err, "2只股票，入选1只，窗口3天\n");
    for (const char* file : {"hfcxtbl.tbl", "shdata/600001.day", "shdata/600002.day"})
        EXPECT_EQ(test::readBytes(dir / file), test::readBytes(copy / file)) << file;
}

// The signal formula is chosen from the list "信号公式：": the days of the chosen formula carry
// the signal flag, the choice is remembered, and "（无）" clears the flags again.
TEST_F(ScreeningRunScreenTest, SignalFormulaChosenFromTheList) {
    Formula reversal = Formula::defaults();  // 反转数 共有 1 天 大于 5
    reversal[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
    // Total counting makes the condition 共有: a day qualifies on its own.
    reversal[GroupId::Reversal].mode = CountMode::Total;
    FormulaRecord r;
    fillRecord(r, reversal, "反转");
    ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 1, r).ok());
    Screen* s = open();
    QComboBox* signal = combo(s, 24);
    // The list holds （无） and the one stored formula, with （无） selected.
    ASSERT_EQ(signal->count(), 2);
    EXPECT_EQ(signal->currentText(), QStringLiteral("（无）"));
    EXPECT_EQ(signal->itemText(1), QStringLiteral("反转"));

    signal->setCurrentIndex(1);
    emit signal->activated(1);
    // Choosing a formula flags its days at once and reports the count in one message.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].message, QStringLiteral("信号公式已设为“反转”：2个股票中共有1天有信号。"));
    EXPECT_EQ(dialogs.shown[0].title, QStringLiteral("信号公式"));
    auto days = test::readDays(dir.path(), Market::Shanghai, "600001");
    // Of 600001's days, only index 10 carries the flag.
    for (std::size_t i = 0; i < days.size(); ++i) EXPECT_EQ(days[i].SignalFlag, i == 10 ? 1.0f : 0.0f) << i;

    // A formula added on the screen is offered at once.
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("新公式"));
    // The new formula joins the list without changing the current choice.
    click(s, "Command1");
    EXPECT_EQ(signal->count(), 3);
    EXPECT_EQ(signal->currentText(), QStringLiteral("反转"));

    navigator.close(s);
    s = open();
    // After reopening, the choice is still 反转.
    EXPECT_EQ(combo(s, 24)->currentText(), QStringLiteral("反转"));
    // Choosing （无） clears the flags and reports how many stocks were cleared.
    combo(s, 24)->setCurrentIndex(0);
    emit combo(s, 24)->activated(0);
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("已取消信号公式，1个股票的信号标记已清除。"));
    days = test::readDays(dir.path(), Market::Shanghai, "600001");
    EXPECT_EQ(days[10].SignalFlag, 0.0f);
}

// Overwriting the signal formula flags its days again, under its new name when renamed.
TEST_F(ScreeningRunScreenTest, OverwritingTheSignalFormulaFlagsAgain) {
    Formula reversal = Formula::defaults();
    reversal[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
    reversal[GroupId::Reversal].mode = CountMode::Total;
    FormulaRecord r;
    fillRecord(r, reversal, "反转");
    ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 1, r).ok());
    Screen* s = open();
    combo(s, 24)->setCurrentIndex(1);
    emit combo(s, 24)->activated(1);
    EXPECT_EQ(test::readDays(dir.path(), Market::Shanghai, "600001")[10].SignalFlag, 1.0f);

    combo(s, 15)->setCurrentIndex(0);
    emit combo(s, 15)->activated(0);
    // With reversal above 10, day index 10 (count 9) no longer qualifies.
    text1(s, 0)->setText(QStringLiteral("10"));  // 反转数 大于 10: no day any more
    child<QLineEdit>(s, QStringLiteral("Text2"))->setText(QStringLiteral("反转十"));
    click(s, "Command2");
    EXPECT_EQ(dialogs.shown.back().message, QStringLiteral("信号公式已设为“反转十”：2个股票中共有0天有信号。"));
    // The signal list follows the rename, and the flags are recomputed from the new record.
    EXPECT_EQ(combo(s, 24)->currentText(), QStringLiteral("反转十"));
    EXPECT_EQ(test::readDays(dir.path(), Market::Shanghai, "600001")[10].SignalFlag, 0.0f);
}

// The list offers the formula book's formulas after the fixed-condition ones, marked "（公式）";
// a book formula of a name the formula file holds too is told apart and remembered as such.
TEST_F(ScreeningRunScreenTest, SignalFormulaFromTheFormulaBook) {
    Formula reversal = Formula::defaults();
    reversal[ConditionId::Reversal] = {.on = true, .compare = Compare::Greater, .number = 5};
    reversal[GroupId::Reversal].mode = CountMode::Total;
    FormulaRecord r;
    fillRecord(r, reversal, "反转");
    ASSERT_TRUE(writeFormula(dir / kFormulaFileName, 1, r).ok());
    // A formula-book entry with the same name as the stored record.
    ASSERT_TRUE(saveFormulaText(dir.path(), "反转", "DATE>20240105", false).ok());
    Screen* s = open();
    QComboBox* signal = combo(s, 24);
    // The book entry follows the record and carries the （公式） suffix.
    ASSERT_EQ(signal->count(), 3);
    EXPECT_EQ(signal->itemText(1), QStringLiteral("反转"));
    EXPECT_EQ(signal->itemText(2), QStringLiteral("反转（公式）"));

    signal->setCurrentIndex(2);
    emit signal->activated(2);
    ASSERT_FALSE(dialogs.shown.empty());
    EXPECT_EQ(dialogs.shown.back().title, QStringLiteral("信号公式"));
    const auto settings = readSettings(Store(dir.path()));
    // The settings note that the chosen signal formula is the book's expression.
    EXPECT_EQ(settings->get(kSignalFormulaKindKey, ""), "expression");
    int flagged = 0;
    for (const StockDayRecord& d : test::readDays(dir.path(), Market::Shanghai, "600001")) {
        // Every day after 20240105 carries the flag and every earlier day does not.
        EXPECT_EQ(d.SignalFlag, d.Date > 20240105 ? 1.0f : 0.0f) << d.Date;
        flagged += d.Date > 20240105;
    }
    // Makes sure the date rule flagged at least one day.
    EXPECT_GT(flagged, 0);

    // Opened again, the book's item is the one selected.
    navigator.close(s);
    s = open();
    EXPECT_EQ(combo(s, 24)->currentIndex(), 2);

    // Replaced in 公式选股 mode, the signal formula flags its days by the new text.
    child<QRadioButton>(s, QStringLiteral("Option2_1"))->click();
    child<QLineEdit>(s, QStringLiteral("Text4"))->setText(QStringLiteral("反转"));
    child<QPlainTextEdit>(s, QStringLiteral("Text5"))->setPlainText(QStringLiteral("DATE>20240110"));
    // The overwrite asks a question, which is scripted to be accepted.
    dialogs.confirmAnswers = {true};
    click(s, "Command2");
    for (const StockDayRecord& d : test::readDays(dir.path(), Market::Shanghai, "600001"))
        EXPECT_EQ(d.SignalFlag, d.Date > 20240110 ? 1.0f : 0.0f) << d.Date;
    // The book item stays selected after the overwrite.
    EXPECT_EQ(combo(s, 24)->currentIndex(), 2);
}

}  // namespace
}  // namespace hf
