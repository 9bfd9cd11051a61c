/*
 * Drives the data append screen as a user would: each test starts with the main menu open, clicks
 * its Command2 and then works on the screen it leads to. Every dialog the screen raises goes
 * through ProbeDialogs, which answers from queued scripted answers and keeps a log of what was
 * shown, so tests check messages, titles and counts from that log. Files are written to the
 * navigator's temp directory, which is also the store, so appended bars land in shdata, szdata or
 * bjdata there. The tests cover layout, checking a file before the append, the append itself,
 * folder imports of client day files, name lists, and a summary line that must match the command
 * line's.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <functional>
#include <vector>

#include "import/demo_import.h"
#include "import/screens/data_append_layout.h"
#include "import/store_fixture.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/render/twips.h"
#include "shell/screen.h"
#include "store/record_file.h"
#include "support/layout_checks.h"
#include "support/run_cli.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

namespace fs = std::filesystem;
namespace L = dataAppendLayout;

// Scripted answers, plus a look at the screen at the moment a confirmation is asked.
class ProbeDialogs final : public Dialogs {
public:
    // Passes straight through, so the scripted log records the message with kind "inform".
    void inform(QWidget* parent, const QString& message, const QString& title) override {
        scripted.inform(parent, message, title);
    }
    // The hook runs before the answer is taken, while the question is open, so it sees the screen
    // as it stands during the confirmation.
    bool confirm(QWidget* parent, const QString& message, const QString& title) override {
        if (onConfirm) onConfirm();
        return scripted.confirm(parent, message, title);
    }
    // The filter is kept so a test can check which file types the browse dialog offered, such as
    // "*.day".
    QString openFile(QWidget* parent, const QString& title, const QString& filter) override {
        lastFilter = filter;
        return scripted.openFile(parent, title, filter);
    }
    // Folder answers come from the same fileAnswers queue as file answers, as the folder tests
    // show. An empty queue reads as a cancel.
    QString openFolder(QWidget* parent, const QString& title) override { return scripted.openFolder(parent, title); }

    // Holds the queued answers (fileAnswers, confirmAnswers) and the shown log that the tests
    // inspect.
    test::ScriptedDialogs scripted;
    // Empty unless a test sets it; only ConfirmAppendsWithControlsDisabledMeanwhile does.
    std::function<void()> onConfirm;
    // Only the filter of the most recent openFile call is kept.
    QString lastFilter;
};

// Every test starts on the data append screen reached from the main menu, with an empty temp
// directory as the application directory.
class DataAppendScreenTest : public ::testing::Test {
protected:
    // Both screen sets must be registered before open, or the navigator has nothing to build.
    void SetUp() override {
        registerShellScreens(navigator);
        registerImportScreens(navigator);
        Screen* menu = navigator.open(ScreenId::MainMenu);
        // The menu's Command2 is the way in. Processing events lets the switch finish, after which
        // MainMenu is no longer found, as the first test checks.
        menu->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
        QApplication::processEvents();
        screen = navigator.find(ScreenId::DataAppend);
        ASSERT_NE(screen, nullptr);
    }

    // Lookups go by object name each time, so they return null once the screen holds no such
    // child.
    QPushButton* button(const char* name) { return screen->findChild<QPushButton*>(QString::fromLatin1(name)); }
    // The 24 cells form four rows of six, and index i sits at row i/6, column i%6. For example,
    // Label4_13 is row 2, column 1: the code of the second preview record.
    QLabel* cell(int index) { return screen->findChild<QLabel*>(QStringLiteral("Label4_%1").arg(index)); }
    QLineEdit* pathBox() { return screen->findChild<QLineEdit*>(QStringLiteral("Text1")); }

    // Writes a demo import file into the temp directory and returns its full path. The stored
    // dates and "共60条记录" checked below come from makeDemoImport, not from simple arithmetic here.
    QString writeDemo(const std::string& name, int stocks, int days) {
        DemoImportOptions o;
        o.stocks = stocks;
        o.days = days;
        EXPECT_TRUE(writeImportFile(dir / name, makeDemoImport(o)).ok());
        return QString::fromStdString((dir / name).string());
    }

    // The answer is queued before the click because the click opens the dialog at once. An empty
    // QString acts as a cancel.
    void browse(const QString& answer) {
        dialogs.scripted.fileAnswers.push_back(answer);
        button("Command1")->click();
    }

    // Declaration order matters: navigator is built from dir and dialogs, so both must be
    // initialised before it.
    test::TempDir dir;
    ProbeDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
    Screen* screen = nullptr;
};

// The menu is gone after SetUp, and confirm stays disabled until a file passes the check.
TEST_F(DataAppendScreenTest, LayoutCaptionsAndReturnToMainMenu) {
    EXPECT_EQ(navigator.find(ScreenId::MainMenu), nullptr);
    EXPECT_EQ(screen->objectName(), QStringLiteral("frmwjapp"));
    EXPECT_EQ(screen->windowTitle(), QStringLiteral("《禾丰》盘后数据补加模块"));
    EXPECT_EQ(screen->size(), twips::size(L::kWindowWidth, L::kWindowHeight));
    EXPECT_EQ(screen->palette().color(QPalette::Window), bgrColor(0x00C0E0FF));
    auto* heading = screen->findChild<QLabel*>(QStringLiteral("Label1"));
    EXPECT_EQ(heading->text(), QStringLiteral("《禾丰》盘后分析数据补加"));
    EXPECT_EQ(heading->palette().color(QPalette::WindowText), bgrColor(0x00C00000));
    EXPECT_EQ(heading->geometry(), twips::rect(L::kHeading));
    EXPECT_EQ(pathBox()->geometry(), twips::rect(L::kPath));
    EXPECT_EQ(button("Command1")->text(), QStringLiteral("浏览文件"));
    EXPECT_EQ(button("Command1")->geometry(), twips::rect(L::kBrowse));
    EXPECT_EQ(button("Command2")->text(), QStringLiteral("确认数据"));
    EXPECT_EQ(button("Command2")->geometry(), twips::rect(L::kConfirm));
    EXPECT_FALSE(button("Command2")->isEnabled());
    EXPECT_EQ(button("Command3")->text(), QStringLiteral("退  出"));
    EXPECT_EQ(button("Command3")->geometry(), twips::rect(L::kExit));

    // Row 0 holds red headings, and the other 18 cells stay empty until a file is previewed.
    const char* headings[] = {"交易日期", "股票代码", "股票名称", "开盘价格", "收盘价格", "成交数量"};
    for (int i = 0; i < 24; ++i) {
        QLabel* l = cell(i);
        ASSERT_NE(l, nullptr) << i;
        EXPECT_EQ(l->geometry(), twips::rect(L::cellBox(i / 6, i % 6))) << i;
        if (i < 6) {
            EXPECT_EQ(l->text(), QString::fromUtf8(headings[i]));
            EXPECT_EQ(l->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        } else {
            EXPECT_TRUE(l->text().isEmpty());
        }
    }

    // Exit closes the screen only once events are processed; after that the menu is back.
    button("Command3")->click();
    QApplication::processEvents();
    EXPECT_EQ(navigator.find(ScreenId::DataAppend), nullptr);
    EXPECT_NE(navigator.find(ScreenId::MainMenu), nullptr);
}

// The frames, the boxes under the grid and the rules stand where the table says, in its fonts.
TEST_F(DataAppendScreenTest, ControlsStandWhereTheLayoutTableSays) {
    // One control: its object name, its box in the layout table, and its font size in points.
    struct Placed {
        const char* name;
        Box box;
        double points;
    };
    const Placed placed[] = {
        {"Label1", L::kHeading, L::kHeadingPoints},
        {"Label2", L::kPathCaption, L::kPoints},
        {"Text1", L::kPath, L::kPoints},
        {"Command1", L::kBrowse, L::kFileButtonPoints},
        {"Command4", L::kDailyBars, L::kFileButtonPoints},
        {"Frame2", L::kGridFrame, L::kPoints},
        {"Label4_0", L::cellBox(0, 0), L::kPoints},
        {"Label4_23", L::cellBox(3, 5), L::kPoints},
        {"Command2", L::kConfirm, L::kPoints},
        {"Command3", L::kExit, L::kPoints},
        {"LabelSummary", L::kSummary, L::kSummaryPoints},
    };
    // expectPlaced checks geometry and font together. The two controls after the loop are checked
    // by geometry only.
    for (const Placed& p : placed) test::expectPlaced(screen, p.name, p.box, p.points);
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("Frame1"))->geometry(), twips::rect(L::kFileFrame));
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("ProgressAppend"))->geometry(), twips::rect(L::kProgress));
    // The file controls stand in Frame1 and the cells in Frame2, in twips of their frame.
    EXPECT_EQ(pathBox()->parentWidget()->objectName(), QStringLiteral("Frame1"));
    // Cell boxes are in twips of Frame2, so cellBox coordinates are relative to that frame and not
    // to the window.
    EXPECT_EQ(cell(0)->parentWidget()->objectName(), QStringLiteral("Frame2"));
    std::vector<test::RuleAt> rules;
    // Each rule spans the whole window width at one y of kRuleY, kRulePixels thick.
    for (const int y : L::kRuleY) rules.push_back({0, y, L::kWindowWidth, y, L::kRulePixels});
    EXPECT_EQ(test::ruleGeometries(screen), test::ruleGeometries(rules));
}

// A good file fills the preview and opens confirm; a failing file shows a message and closes
// confirm again.
TEST_F(DataAppendScreenTest, CheckFillsPreviewAndFailureDisablesConfirm) {
    const QString good = writeDemo("good.day", 4, 10);
    browse(good);
    // The browse dialog must offer day files.
    EXPECT_TRUE(dialogs.lastFilter.contains(QStringLiteral("*.day")));
    EXPECT_EQ(pathBox()->text(), good);
    EXPECT_TRUE(button("Command2")->isEnabled());
    EXPECT_TRUE(dialogs.scripted.messages().isEmpty());
    // Row 1 (cells 6–11) is the first record: date, code, name, open, close, volume. Cell 13 is
    // row 2's code.
    EXPECT_EQ(cell(6)->text(), QStringLiteral("20230103"));
    EXPECT_EQ(cell(7)->text(), QStringLiteral("999999"));
    EXPECT_EQ(cell(8)->text(), QStringLiteral("上证指数"));
    EXPECT_EQ(cell(13)->text(), QStringLiteral("399001"));
    EXPECT_EQ(cell(14)->text(), QStringLiteral("深证成指"));
    EXPECT_FALSE(cell(23)->text().isEmpty());
    // Kept so the failing check below can be shown to leave the earlier preview in place.
    const QString shownOpen = cell(9)->text();
    auto* summary = screen->findChild<QLabel*>(QStringLiteral("LabelSummary"));
    EXPECT_EQ(summary->text(), QStringLiteral("共60条记录"));

    // A file of 20 records fails: message, confirm disabled, preview kept.
    std::vector<ImportRecord> few;
    // Twenty records of one stock is one short of the 21 the check asks for, as the message
    // states.
    for (int i = 0; i < 20; ++i) few.push_back(test::makeImport("深发展", "000001", 2, 20240102 + i));
    ASSERT_TRUE(writeImportFile(dir / "few.day", few).ok());
    browse(QString::fromStdString((dir / "few.day").string()));
    ASSERT_EQ(dialogs.scripted.shown.back().kind, QStringLiteral("inform"));
    // The message first, then why: a user who converted a list of plain stocks is not left guessing.
    EXPECT_EQ(dialogs.scripted.shown.back().message,
              QStringLiteral("数据文件可能有误，请检查\n文件只有 20 条完整记录，至少需要 21 条。"));
    EXPECT_EQ(dialogs.scripted.shown.back().title, QStringLiteral("文件有误"));
    EXPECT_FALSE(button("Command2")->isEnabled());
    // The preview stays, but the summary of the good file is cleared, so it cannot be read as this
    // file's.
    EXPECT_EQ(cell(9)->text(), shownOpen);
    EXPECT_TRUE(summary->text().isEmpty()) << summary->text().toStdString();

    // Cancelling the dialog keeps its last file name and checks that file again.
    const auto messages = dialogs.scripted.messages().size();
    // Cancelling re-checks the name still in the box, so the same failure message appears once
    // more.
    browse(QString());
    EXPECT_EQ(pathBox()->text(), QString::fromStdString((dir / "few.day").string()));
    EXPECT_EQ(dialogs.scripted.messages().size(), messages + 1);

    // A missing file: nothing happens.
    browse(QString::fromStdString((dir / "none.day").string()));
    // Still messages + 1: a name that points to no file adds no message.
    EXPECT_EQ(dialogs.scripted.messages().size(), messages + 1);
}

// Confirm asks first; a "no" writes nothing, and a "yes" appends with every control disabled until
// it ends.
TEST_F(DataAppendScreenTest, ConfirmAppendsWithControlsDisabledMeanwhile) {
    browse(writeDemo("in.day", 4, 10));
    ASSERT_TRUE(button("Command2")->isEnabled());

    // The hook records the three buttons and the path box at each confirmation. Two confirmations
    // × 4 controls gives the 8 entries expected below, including the cancelled one.
    std::vector<bool> enabledDuringConfirm;
    dialogs.onConfirm = [&] {
        for (const char* name : {"Command1", "Command2", "Command3"})
            enabledDuringConfirm.push_back(button(name)->isEnabled());
        enabledDuringConfirm.push_back(pathBox()->isEnabled());
    };
    // Cancel first: nothing is written.
    dialogs.scripted.confirmAnswers = {false, true};
    // Answered false: no day file appears and confirm stays enabled for another try.
    button("Command2")->click();
    EXPECT_EQ(dialogs.scripted.shown.back().message, QStringLiteral("您确认以上数据准确吗？"));
    EXPECT_EQ(dialogs.scripted.shown.back().title, QStringLiteral("追加数据"));
    EXPECT_FALSE(fs::exists(dir / "shdata" / "600001.day"));
    EXPECT_TRUE(button("Command2")->isEnabled());

    // Answered true: all 8 recorded states must be disabled, and afterwards every control is
    // enabled again.
    button("Command2")->click();
    EXPECT_EQ(enabledDuringConfirm, std::vector<bool>(8, false));
    // Four demo stocks of 10 days each; two of their day files are checked, one per market
    // directory.
    EXPECT_EQ(test::storedDates(dir / "shdata" / "600001.day").size(), 10u);
    EXPECT_EQ(test::storedDates(dir / "szdata" / "399001.day").size(), 10u);
    for (const char* name : {"Command1", "Command2", "Command3"}) EXPECT_TRUE(button(name)->isEnabled()) << name;
    EXPECT_TRUE(pathBox()->isEnabled());
    const QString summary = screen->findChild<QLabel*>(QStringLiteral("LabelSummary"))->text();
    EXPECT_TRUE(summary.contains(QStringLiteral("读入60条"))) << summary.toStdString();
    EXPECT_TRUE(summary.contains(QStringLiteral("存入60条"))) << summary.toStdString();
    // Only the two questions were shown: a successful append reports in the summary label, not in
    // a dialog.
    EXPECT_EQ(dialogs.scripted.messages().size(), 2);  // the two confirmations, no report
}

// The preview and the check belong to the file chosen through "浏览文件". Once the user types
// another name into the box, that file is unchecked: it cannot be appended until it is chosen
// and checked in its turn.
TEST_F(DataAppendScreenTest, TypingAnotherNameAfterTheCheckDisablesConfirm) {
    // Typing replaces the checked name with another existing file, yet confirm must still close.
    browse(writeDemo("in.day", 4, 10));
    ASSERT_TRUE(button("Command2")->isEnabled());
    const QString other = writeDemo("other.day", 3, 5);
    // Keystrokes count as a user edit. The later test's setText does not close confirm.
    pathBox()->selectAll();
    QTest::keyClicks(pathBox(), other);
    EXPECT_FALSE(button("Command2")->isEnabled());
    // Clicking the disabled button writes nothing and asks no question.
    button("Command2")->click();
    EXPECT_TRUE(fs::is_empty(dir / "shdata"));
    EXPECT_TRUE(dialogs.scripted.messages().isEmpty());  // not even the confirmation

    // Choosing the file again through browse checks it again and reopens confirm.
    browse(QString::fromStdString((dir / "in.day").string()));
    EXPECT_TRUE(button("Command2")->isEnabled());
}

// Clicks the user made while the append ran reach the screen only afterwards; once one of them
// has closed it ("退  出"), the rest must not act on the closed screen (a confirmation over the
// main menu, a second append).
TEST_F(DataAppendScreenTest, ClicksReachingAClosedScreenDoNothing) {
    // Exit is clicked first and confirm after it, the order in which queued clicks would arrive.
    browse(writeDemo("in.day", 4, 10));
    // QPointer turns null once the screen is deleted, so the next assert shows the deletion waits
    // for the event loop.
    const QPointer<Screen> closed(screen);
    // Taken before the exit click, while the screen still owns the button.
    QPushButton* confirm = button("Command2");
    QTest::mouseClick(button("Command3"), Qt::LeftButton);
    ASSERT_TRUE(closed);  // still there until control returns to the event loop
    EXPECT_NE(navigator.find(ScreenId::MainMenu), nullptr);
    dialogs.scripted.confirmAnswers = {true};
    // A "yes" is queued, so a confirmation reaching the closed screen would append. The checks
    // below show none was asked.
    QTest::mouseClick(confirm, Qt::LeftButton);
    EXPECT_TRUE(dialogs.scripted.messages().isEmpty());
    EXPECT_TRUE(fs::is_empty(dir / "shdata"));
}

// setText does not close confirm, so the click below asks the question (the one message) but finds
// no file to read.
TEST_F(DataAppendScreenTest, PathBoxNamingNoFileWritesNothingAndAWriteErrorIsReported) {
    browse(writeDemo("in.day", 4, 10));
    pathBox()->setText(QString::fromStdString((dir / "gone.day").string()));
    button("Command2")->click();
    EXPECT_TRUE(fs::is_empty(dir / "shdata"));
    EXPECT_EQ(dialogs.scripted.messages().size(), 1);

    // A plain file where the Shanghai day directory should be: the append stops with a message.
    pathBox()->setText(QString::fromStdString((dir / "in.day").string()));
    // A plain file named shdata stands where the Shanghai day directory belongs, so creating day
    // files there fails.
    fs::remove_all(dir / "shdata");
    test::writeBytes(dir / "shdata", {});
    button("Command2")->click();
    // The error arrives as an inform titled 追加数据 that names the directory, and the file and exit
    // controls come back enabled.
    ASSERT_EQ(dialogs.scripted.shown.back().kind, QStringLiteral("inform"));
    EXPECT_EQ(dialogs.scripted.shown.back().title, QStringLiteral("追加数据"));
    EXPECT_TRUE(dialogs.scripted.shown.back().message.contains(QStringLiteral("shdata")));
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_TRUE(button("Command3")->isEnabled());
}

}  // namespace
}  // namespace hf

namespace hf {
namespace {

// "导入日线": a folder of the trading client's day files, what was found, then the import.
TEST_F(DataAppendScreenTest, DailyBarsFromAFolderFoundThenImported) {
    // Command4 opens a menu of ways in. Its folder action is looked up by name, and the test
    // triggers it directly.
    EXPECT_EQ(button("Command4")->text(), QStringLiteral("导入日线"));
    EXPECT_EQ(button("Command4")->geometry(), twips::rect(L::kDailyBars));
    auto* folderAction = screen->findChild<QAction*>(QStringLiteral("ActionDailyBarsFolder"));
    ASSERT_NE(folderAction, nullptr);

    // Cancelled: nothing changes.
    folderAction->trigger();
    // No answer is queued, so the folder dialog is cancelled and the screen stays as it was.
    EXPECT_EQ(dialogs.scripted.shown.back().kind, QStringLiteral("folder"));
    EXPECT_TRUE(pathBox()->text().isEmpty());
    EXPECT_FALSE(button("Command2")->isEnabled());

    // A folder without data says so and leaves 确认数据 disabled.
    fs::create_directories(dir / "empty");
    // A folder holding only an unrecognised text file has no daily bars, so the message lists that
    // file and why it was skipped.
    test::writeBytes(dir / "empty" / "notes.txt", test::bytesOf({'h', 'i', '\n'}));
    dialogs.scripted.fileAnswers.push_back(QString::fromStdString((dir / "empty").string()));
    folderAction->trigger();
    EXPECT_EQ(dialogs.scripted.shown.back().message,
              QStringLiteral("所选位置没有可导入的日线数据\n以下文件未导入：\nnotes.txt：无法识别的文件格式"));
    EXPECT_EQ(dialogs.scripted.shown.back().title, QStringLiteral("文件有误"));
    EXPECT_FALSE(button("Command2")->isEnabled());

    const QString sample = QString::fromStdString((test::sharedDataDir() / "tdx-sample").string());
    dialogs.scripted.fileAnswers.push_back(sample);
    folderAction->trigger();
    EXPECT_EQ(pathBox()->text(), sample);
    // The grid shows label/value pairs: row 0 holds headings, then counts of each kind found,
    // stocks, bars, date range and skipped files.
    const char* found[24] = {"数据种类", "数量",    "数据种类", "数量",     "数据种类", "数量",     "日线文件", "40个",
                             "文本导出", "0个",     "CSV文件",  "0个",      "名称表",   "2个",      "股票",     "40只",
                             "日线",     "38654条", "起始日期", "20170103", "截止日期", "20230224", "跳过文件", "1个"};
    for (int i = 0; i < 24; ++i) EXPECT_EQ(cell(i)->text(), QString::fromUtf8(found[i])) << i;
    ASSERT_TRUE(button("Command2")->isEnabled());

    // The confirmation and then the report of skipped files: exactly two dialogs.
    const auto shownBefore = dialogs.scripted.shown.size();
    button("Command2")->click();
    ASSERT_EQ(dialogs.scripted.shown.size(), shownBefore + 2);
    EXPECT_EQ(dialogs.scripted.shown[shownBefore].message, QStringLiteral("您确认以上数据准确吗？"));
    EXPECT_EQ(dialogs.scripted.shown.back().message,
              QStringLiteral("以下文件未导入：\nREADME.txt：无法识别的文件格式"));
    EXPECT_EQ(
        screen->findChild<QLabel*>(QStringLiteral("LabelSummary"))->text(),
        QStringLiteral("读入38654条 存入38654条 重复0条 超限0条 他市0条 新股40只 更名0只 计算38654条 跳过文件1个"));
    EXPECT_TRUE(button("Command1")->isEnabled());
    EXPECT_TRUE(button("Command4")->isEnabled());
    // The stored latest date equals the 截止日期 shown in the preview.
    auto days = DayFile::open(dir / "shdata" / "600519.day", RecordFile::Access::ReadOnly);
    ASSERT_TRUE(days.ok());
    EXPECT_EQ(days->latest()->value().Date, 20230224);

    // Back to an import file: the usual headings and its preview.
    browse(writeDemo("good.day", 4, 10));
    // Browse restores the usual headings, replacing the found table.
    EXPECT_EQ(cell(0)->text(), QStringLiteral("交易日期"));
    EXPECT_EQ(cell(6)->text(), QStringLiteral("20230103"));
}

// The evening after: nothing new says so; a day file of a market without a store is told about
// once per data directory, then counted in the summary.
TEST_F(DataAppendScreenTest, NothingNewIsUpToDateAndAnOtherMarketIsToldOnce) {
    // The same sample goes into sh and into ds; ds has no store of its own.
    const fs::path sample = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600519.day";
    fs::create_directories(dir / "vipdoc" / "sh" / "lday");
    fs::create_directories(dir / "vipdoc" / "ds" / "lday");
    fs::copy_file(sample, dir / "vipdoc" / "sh" / "lday" / "sh600519.day");
    fs::copy_file(sample, dir / "vipdoc" / "ds" / "lday" / "ds600519.day");
    auto* folderAction = screen->findChild<QAction*>(QStringLiteral("ActionDailyBarsFolder"));
    auto* summary = screen->findChild<QLabel*>(QStringLiteral("LabelSummary"));
    // Queues the folder, triggers the folder action, confirms, and returns only the messages shown
    // after the confirmation question (mid skips it).
    auto importFolder = [&] {
        dialogs.scripted.fileAnswers.push_back(QString::fromStdString((dir / "vipdoc").string()));
        folderAction->trigger();
        const auto before = dialogs.scripted.messages().size();
        button("Command2")->click();
        return QStringList(dialogs.scripted.messages().mid(before + 1));  // after the question
    };
    // First run: the ds file is reported once, in one message.
    EXPECT_EQ(importFolder(), QStringList{QStringLiteral("以下文件未导入：\nds600519.day：其他市场的日线，不存入")});
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("读入"))) << summary->text().toStdString();

    // Second run: no message at all. The summary says nothing is new and still counts the ds file.
    EXPECT_EQ(importFolder(), QStringList{});
    EXPECT_EQ(summary->text(), QStringLiteral("已是最新：没有新的日线 他市日线文件1个未存入"));
}

// The line under the buttons is the one the command line prints after its table: the same words
// for the same append or import, the first time and when nothing is new.
TEST_F(DataAppendScreenTest, SummaryLineIsTheCommandLines) {
    auto* summary = screen->findChild<QLabel*>(QStringLiteral("LabelSummary"));
    const std::string cliApp = (dir / "cli").string();
    // The command line runs on its own application directory, dir/cli, and its summary is the
    // first line it writes to stderr.
    auto cliLine = [&](const std::string& command, const std::string& path) {
        const auto run = test::runCli({"--appdir", cliApp, command, path});
        EXPECT_EQ(run.status, 0) << run.err;
        return QString::fromStdString(run.err.substr(0, run.err.find('\n')));
    };

    const QString importFile = writeDemo("in.day", 4, 10);
    // Both stores start empty and take the same files in step, so round 0 compares first imports
    // and round 1 compares "nothing new" lines.
    for (int round = 0; round < 2; ++round) {
        browse(importFile);
        button("Command2")->click();
        EXPECT_EQ(summary->text(), cliLine("append", importFile.toStdString())) << round;
    }
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("已是最新"))) << summary->text().toStdString();

    const fs::path vipdoc = dir / "vipdoc";
    fs::create_directories(vipdoc / "sh" / "lday");
    fs::copy_file(test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600519.day",
                  vipdoc / "sh" / "lday" / "sh600519.day");
    auto* folderAction = screen->findChild<QAction*>(QStringLiteral("ActionDailyBarsFolder"));
    // The same two rounds for a folder import, with the CLI's import command.
    for (int round = 0; round < 2; ++round) {
        dialogs.scripted.fileAnswers.push_back(QString::fromStdString(vipdoc.string()));
        folderAction->trigger();
        button("Command2")->click();
        EXPECT_EQ(summary->text(), cliLine("import", vipdoc.string())) << round;
    }
    EXPECT_TRUE(summary->text().startsWith(QStringLiteral("已是最新"))) << summary->text().toStdString();
}

// A name list: chosen alone it renames the stored stocks; chosen besides the data (加选名称表)
// it names them as they come in, the whole name kept beside the 8-byte name table.
TEST_F(DataAppendScreenTest, ANameListAloneOrBesideTheData) {
    // A day file named for an ETF, plus a CSV list naming it.
    const fs::path sample = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600519.day";
    fs::create_directories(dir / "in");
    fs::copy_file(sample, dir / "in" / "sh510300.day");
    const std::string list = "code,name\nsh510300,沪深300ETF\n";
    test::writeBytes(dir / "names.csv",
                     std::vector<std::byte>(reinterpret_cast<const std::byte*>(list.data()),
                                            reinterpret_cast<const std::byte*>(list.data()) + list.size()));
    auto* summary = screen->findChild<QLabel*>(QStringLiteral("LabelSummary"));
    dialogs.scripted.fileAnswers.push_back(QString::fromStdString((dir / "names.csv").string()));
    // Choosing the list alone stores nothing yet; the summary says it will apply at import.
    screen->findChild<QAction*>(QStringLiteral("ActionNameList"))->trigger();
    EXPECT_EQ(summary->text(), QStringLiteral("已加选名称表 names.csv，导入时据此更新股票名称"));
    dialogs.scripted.fileAnswers.push_back(QString::fromStdString((dir / "in").string()));
    screen->findChild<QAction*>(QStringLiteral("ActionDailyBarsFolder"))->trigger();
    button("Command2")->click();
    // The name table keeps a shortened name, while hfqmc.txt keeps the full name with its market
    // and code.
    EXPECT_EQ(readNameTable(dir / "shname.tbl")->at(0).name(), "沪深300E");
    const auto full = test::readBytes(dir / "hfqmc.txt");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(full.data()), full.size()),
              "market\tcode\tname\nsh\t510300\t沪深300ETF\n");

    // The list alone, with another name: 确认数据 is open and the stock is renamed.
    const std::string renamed = "code,name\nsh510300,沪深300ETF易方达\n";
    test::writeBytes(dir / "renamed.csv",
                     std::vector<std::byte>(reinterpret_cast<const std::byte*>(renamed.data()),
                                            reinterpret_cast<const std::byte*>(renamed.data()) + renamed.size()));
    dialogs.scripted.fileAnswers.push_back(QString::fromStdString((dir / "renamed.csv").string()));
    // A name list chosen as the daily bars file is enough to open confirm, and the append renames
    // the stock: 更名1只.
    screen->findChild<QAction*>(QStringLiteral("ActionDailyBarsFile"))->trigger();
    ASSERT_TRUE(button("Command2")->isEnabled());
    button("Command2")->click();
    EXPECT_TRUE(summary->text().contains(QStringLiteral("更名1只"))) << summary->text().toStdString();
}

// A client day file chosen with 浏览文件 (the import file's way in) points to 导入日线.
TEST_F(DataAppendScreenTest, BrowsingToADayFileOfTheClientPointsToTheImport) {
    // Browse is meant for import files, so a client day file is refused with a pointer to 导入日线,
    // and confirm stays closed.
    const fs::path sample = test::sharedDataDir() / "tdx-sample" / "vipdoc" / "sh" / "lday" / "sh600519.day";
    browse(QString::fromStdString(sample.string()));
    ASSERT_FALSE(dialogs.scripted.shown.empty());
    EXPECT_EQ(dialogs.scripted.shown.back().title, QStringLiteral("导入日线"));
    EXPECT_TRUE(dialogs.scripted.shown.back().message.contains(QStringLiteral("请用“导入日线”导入")))
        << dialogs.scripted.shown.back().message.toStdString();
    EXPECT_FALSE(button("Command2")->isEnabled());
}

// A CSV whose pre-close falls below the close before it: the summary counts the ex-rights day,
// which goes into the events file for the adjusted chart.
TEST_F(DataAppendScreenTest, DailyBarsWithAnExRightsDaySayHowManyEventsTheyImply) {
    fs::create_directories(dir / "bars");
    // Rows are newest first. The close of 15.00 on 20240102 is followed by a pre_close of 10.00 on
    // 20240103, a ratio of 15/10 = 1.5: five extra shares per ten, the 5 in the event row below.
    const std::string csv =
        "ts_code,trade_date,open,high,low,close,pre_close,change,pct_chg,vol,amount\n"
        "600000.SH,20240104,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"
        "600000.SH,20240103,10.00,10.00,10.00,10.00,10.00,0,0,1000,1000\n"  // 10转5
        "600000.SH,20240102,15.00,15.00,15.00,15.00,15.00,0,0,1000,1500\n";
    test::writeBytes(dir / "bars" / "daily.csv",
                     std::vector<std::byte>(reinterpret_cast<const std::byte*>(csv.data()),
                                            reinterpret_cast<const std::byte*>(csv.data()) + csv.size()));
    dialogs.scripted.fileAnswers.push_back(QString::fromStdString((dir / "bars").string()));
    screen->findChild<QAction*>(QStringLiteral("ActionDailyBarsFolder"))->trigger();
    ASSERT_TRUE(button("Command2")->isEnabled());
    button("Command2")->click();
    EXPECT_TRUE(
        screen->findChild<QLabel*>(QStringLiteral("LabelSummary"))->text().endsWith(QStringLiteral(" 除权除息1次")))
        << screen->findChild<QLabel*>(QStringLiteral("LabelSummary"))->text().toStdString();
    // The event goes into the Shanghai events file as its last row.
    const auto events = test::readBytes(dir / "shcqcx.csv");
    EXPECT_TRUE(std::string(reinterpret_cast<const char*>(events.data()), events.size())
                    .ends_with("\n600000,20240103,0,0,5,0,0\n"));
}

}  // namespace
}  // namespace hf

namespace hf {
namespace {

// With no stock stored, Enter opens 导入日线. Once a name table holds one 16-byte entry (code 600000,
// blank name), a reopened screen no longer preselects it.
TEST_F(DataAppendScreenTest, FirstStartPreselectsTheDailyBarsWayIn) {
    EXPECT_TRUE(button("Command4")->isDefault()) << "no stock yet: Enter opens 导入日线";
    test::writeBytes(dir / "shname.tbl",
                     test::bytesOf({'6', '0', '0', '0', '0', '0', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '}));
    // Exit and reopen through the menu, so a new screen decides its default button with the name
    // table present.
    button("Command3")->click();
    QApplication::processEvents();
    navigator.find(ScreenId::MainMenu)->findChild<QPushButton*>(QStringLiteral("Command2"))->click();
    QApplication::processEvents();
    screen = navigator.find(ScreenId::DataAppend);
    ASSERT_NE(screen, nullptr);
    EXPECT_FALSE(button("Command4")->isDefault());
}

}  // namespace
}  // namespace hf
