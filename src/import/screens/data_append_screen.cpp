/*
 * Builds the append screen from the twips layout and drives two ways in. The first is an import
 * file: browse checks it, shows a three-record preview, then confirm appends it. The second is
 * daily bars or a name list from the menu: the source is surveyed, its counts are shown, then
 * confirm imports it. m_source records which way the grid currently shows, and confirm uses it to
 * pick the action, while m_path holds the path that action receives. m_grid is 24 labels, six per
 * row: row 0 holds the headings and rows 1 to 3 the content. Long runs report through a 0 to 1000
 * progress bar and repaint while ignoring user input.
 */
#include "import/screens/data_append_screen.h"

#include <QApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <filesystem>

#include "import/append.h"
#include "import/bar_import.h"
#include "import/import_check.h"
#include "import/import_messages.h"
#include "import/import_summary.h"
#include "import/screens/data_append_layout.h"
#include "import/source_scan.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"
#include "store/app_dir.h"

namespace hf {
namespace {

using namespace palette;
namespace L = dataAppendLayout;

// These columns match, in order, the PreviewRow fields that browse writes: date, code, name, open,
// close, volume.
const char* const kHeadings[6] = {"交易日期", "股票代码", "股票名称", "开盘价格", "收盘价格", "成交数量"};
// Daily bars found: three pairs of what and how many in each row.
const char* const kFoundHeadings[6] = {"数据种类", "数量", "数据种类", "数量", "数据种类", "数量"};

// The length is passed explicitly, so the whole string converts even if it holds a zero byte.
QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }

// Every path the screen hands to the import and check functions goes through here.
std::filesystem::path pathOf(const QString& text) { return std::filesystem::path(text.toStdString()); }

// The days stored with a value at its limit, a few with the value, for a message box.
QString atLimitText(const std::vector<SkippedSource>& atLimit) {
    // At most eight values are listed; beyond that a last line gives the total, e.g. ten days show
    // eight reasons and then "……共10条".
    constexpr std::size_t kShown = 8;
    QString text = QStringLiteral("以下数值超出存储范围，已按上限存入，显示为“≥上限”：");
    for (std::size_t i = 0; i < atLimit.size() && i < kShown; ++i) text += QStringLiteral("\n") + q(atLimit[i].reason);
    if (atLimit.size() > kShown) text += QStringLiteral("\n……共%1条").arg(atLimit.size());
    return text;
}

// The files left out, a few by name, for a message box.
QString skippedText(const std::vector<SkippedSource>& skipped) {
    // Each listed line is a file's name, without its folder, followed by its reason; the cap of
    // eight works as in atLimitText.
    constexpr std::size_t kShown = 8;
    QString text = QStringLiteral("以下文件未导入：");
    for (std::size_t i = 0; i < skipped.size() && i < kShown; ++i)
        text += QStringLiteral("\n%1：%2").arg(q(skipped[i].path.filename().string()), q(skipped[i].reason));
    if (skipped.size() > kShown) text += QStringLiteral("\n……共%1个").arg(skipped.size());
    return text;
}

// A date that is not above zero, as for a survey with no days, shows as a dash.
QString dateText(std::int32_t date) { return date > 0 ? QString::number(date) : QStringLiteral("—"); }

// A dark red rule across the window at y.
void addRule(QWidget* window, int y) { new RuleLine(window, 0, y, L::kWindowWidth, y, L::kRulePixels, kDarkRed); }

}  // namespace

// The build steps depend on their order. The menu is parented to the daily-bars button made in
// buildFileRow, and connectControls needs every widget made before it, so it runs last.
DataAppendScreen::DataAppendScreen(AppContext& context)
    : Screen(context, ScreenId::DataAppend, QString::fromUtf8(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight,
             kPeach) {
    // Object names follow the control names in the layout file, giving each widget a stable name
    // for findChild.
    setObjectName(QStringLiteral("frmwjapp"));
    makeLabel(this, QStringLiteral("Label1"), QString::fromUtf8(L::kHeadingText), L::kHeading,
              screenFont(kKaiTi, L::kHeadingPoints, true), kDarkBlue);
    addRule(this, L::kRuleY[0]);
    buildFileRow();
    buildDailyBarsMenu();
    buildGrid();
    buildBottomRow();
    connectControls();
}

// The yellow row: the file path and the two ways to choose a source.
void DataAppendScreen::buildFileRow() {
    // Children of this frame are placed in twips of the frame, not of the window.
    auto* fileFrame = new QFrame(this);
    fileFrame->setObjectName(QStringLiteral("Frame1"));
    fileFrame->setGeometry(twips::rect(L::kFileFrame));
    fileFrame->setFrameShape(QFrame::NoFrame);
    setBackground(fileFrame, kToolTipYellow);
    makeLabel(fileFrame, QStringLiteral("Label2"), QString::fromUtf8(L::kPathCaptionText), L::kPathCaption,
              screenFont(kSongTi, L::kPoints, true), kBlack);
    m_path = new QLineEdit(fileFrame);
    m_path->setObjectName(QStringLiteral("Text1"));
    m_path->setGeometry(twips::rect(L::kPath));
    m_path->setFont(screenFont(kSongTi, L::kPoints));
    const QFont fileButtonFont = screenFont(kSongTi, L::kFileButtonPoints, true);
    m_browse =
        makeButton(fileFrame, QStringLiteral("Command1"), QStringLiteral("浏览文件"), L::kBrowse, fileButtonFont);
    m_dailyBars =
        makeButton(fileFrame, QStringLiteral("Command4"), QStringLiteral("导入日线"), L::kDailyBars, fileButtonFont);
    m_dailyBars->setToolTip(QStringLiteral("从交易软件的日线文件（vipdoc）、导出文本或CSV导入"));
}

// 导入日线: a folder, a file, or a name list to take the names from.
void DataAppendScreen::buildDailyBarsMenu() {
    // The menu is not attached with setMenu. The button's clicked connection pops it up under the
    // button instead.
    m_dailyBarsMenu = new QMenu(m_dailyBars);
    m_dailyBarsMenu->setObjectName(QStringLiteral("MenuDailyBars"));
    m_dailyBarsMenu->setFont(screenFont(kSongTi, L::kPoints));
    // Passing this as context drops each action's connection when the screen is destroyed.
    QAction* folder =
        m_dailyBarsMenu->addAction(QStringLiteral("选择目录…"), this, [this] { chooseDailyBarsFolder(); });
    folder->setObjectName(QStringLiteral("ActionDailyBarsFolder"));
    QAction* file = m_dailyBarsMenu->addAction(QStringLiteral("选择文件…"), this, [this] { chooseDailyBarsFile(); });
    file->setObjectName(QStringLiteral("ActionDailyBarsFile"));
    QAction* names = m_dailyBarsMenu->addAction(QStringLiteral("加选名称表…"), this, [this] { chooseNameList(); });
    names->setObjectName(QStringLiteral("ActionNameList"));
}

// The grid of the checked file: headings, then the first records.
void DataAppendScreen::buildGrid() {
    // This is the second rule, under the file frame; the first is drawn in the constructor.
    addRule(this, L::kRuleY[1]);

    auto* gridFrame = new QGroupBox(QString::fromUtf8(L::kGridFrameTitle), this);
    gridFrame->setObjectName(QStringLiteral("Frame2"));
    gridFrame->setGeometry(twips::rect(L::kGridFrame));
    gridFrame->setFont(screenFont(kSongTi, L::kPoints));
    setBackground(gridFrame, kWhite);
    // The colours come from the palette through bgrColor, and the title offsets are converted from
    // twips to pixels.
    gridFrame->setStyleSheet(
        QStringLiteral("QGroupBox#Frame2 { background-color: %1; border: %2px solid %3; }"
                       "QGroupBox#Frame2::title { subcontrol-origin: padding; left: %4px; top: %5px; }")
            .arg(bgrColor(kWhite).name())
            .arg(L::kGridBorderPixels)
            .arg(bgrColor(kGrey).name())
            .arg(twips::px(L::kGridTitleLeft))
            .arg(twips::px(L::kGridTitleTop)));
    for (int row = 0; row < L::kGridRows; ++row) {
        for (int column = 0; column < L::kGridColumns; ++column) {
            // Cells are indexed row-major, e.g. row 2, column 3 is index 15. Only row 0 gets text,
            // in bold red.
            const int index = row * L::kGridColumns + column;
            m_grid[static_cast<std::size_t>(index)] =
                makeLabel(gridFrame, QStringLiteral("Label4_%1").arg(index),
                          row == 0 ? QString::fromUtf8(kHeadings[column]) : QString(), L::cellBox(row, column),
                          screenFont(kSongTi, L::kPoints, row == 0), row == 0 ? kRed : kBlack);
        }
    }
}

void DataAppendScreen::buildBottomRow() {
    const QFont buttonFont = screenFont(kSongTi, L::kPoints, true);
    m_confirm = makeButton(this, QStringLiteral("Command2"), QStringLiteral("确认数据"), L::kConfirm, buttonFont);
    // Starts disabled. Only a passed check, a survey that finds days or a name list, or an added
    // name list enables it.
    m_confirm->setEnabled(false);
    m_exit = makeButton(this, QStringLiteral("Command3"), QStringLiteral("退  出"), L::kExit, buttonFont);

    // Progress of a long append, shown only while it runs, and the summary of the last one.
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressAppend"));
    m_progress->setGeometry(twips::rect(L::kProgress));
    // The range is in tenths of a percent; the progress callbacks scale done/total into it.
    m_progress->setRange(0, 1000);
    m_progress->setTextVisible(false);
    m_progress->hide();
    m_summary = makeLabel(this, QStringLiteral("LabelSummary"), QString(), L::kSummary,
                          screenFont(kSongTi, L::kSummaryPoints), kBlack);
}

void DataAppendScreen::connectControls() {
    // A name typed into the box is not the checked file: back to the state without a checked
    // file until the new one is chosen and checked.
    connect(m_path, &QLineEdit::textEdited, this, [this] {
        m_confirm->setEnabled(false);
        m_summary->clear();
    });
    connect(m_browse, &QPushButton::clicked, this, [this] { browse(); });
    connect(m_dailyBars, &QPushButton::clicked, this,
            [this] { m_dailyBarsMenu->popup(m_dailyBars->mapToGlobal(QPoint(0, m_dailyBars->height()))); });
    connect(m_confirm, &QPushButton::clicked, this, [this] { confirm(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::MainMenu); });
}

void DataAppendScreen::load() {
    // Resets the path, headings, rows 1 to 3 and summary on each load. m_nameList and
    // m_dialogFileName are not touched here.
    m_path->clear();
    showHeadings(Source::ImportFile);
    for (std::size_t i = 6; i < m_grid.size(); ++i) m_grid[i]->clear();
    m_summary->clear();
    // A store without stocks has nothing to append to: real daily bars are the way in.
    const bool firstStart = storeHasNoStocks(context().appDir);
    // As the default button, 导入日线 takes the Enter key while the store holds no stocks.
    m_dailyBars->setDefault(firstStart);
    if (firstStart) m_dailyBars->setFocus();
}

void DataAppendScreen::showSummaryText(const QString& text) { m_summary->setText(text); }

void DataAppendScreen::inform(ImportMessage message, const std::string& detail) {
    // The sentence comes with the detail filled in, and the title comes from the same table.
    dialogs().inform(this, q(importMessage(message, detail)), q(std::string(importMessageTitle(message))));
}

void DataAppendScreen::browse() {
    const QString chosen =
        dialogs().openFile(this, QStringLiteral("打开"), QStringLiteral("禾丰数据文件 (*.day);;所有文件 (*)"));
    // A cancelled dialog returns an empty name, which leaves m_dialogFileName as it was, so the
    // box shows the last choice again and it is checked again.
    if (!chosen.isEmpty()) m_dialogFileName = chosen;
    m_path->setText(m_dialogFileName);

    const QString name = m_dialogFileName.trimmed();
    std::error_code ec;
    // An empty name or one that is not a regular file returns silently, leaving the grid and
    // confirm button as they were.
    if (name.isEmpty() || !std::filesystem::is_regular_file(pathOf(name), ec)) return;

    // Coming from the daily-bars view, the import-file headings are restored and the survey counts
    // are cleared from rows 1 to 3.
    if (m_source != Source::ImportFile) {
        showHeadings(Source::ImportFile);
        for (std::size_t i = 6; i < m_grid.size(); ++i) m_grid[i]->clear();
    }
    // A daily-bars file picked through this button is refused with its own message before the
    // import-file check runs.
    if (auto s = refuseDailyBarsFile(pathOf(name)); !s) {
        m_confirm->setEnabled(false);
        m_summary->clear();
        dialogs().inform(this, q(s.error().message()), QStringLiteral("导入日线"));
        return;
    }
    const auto check = checkImportFile(pathOf(name));
    // The check can fail as an error or return passed = false with a reason. Either way the detail
    // goes into the ImportFileFaulty sentence.
    if (!check || !check->passed) {
        m_confirm->setEnabled(false);
        m_summary->clear();  // the record count shown belonged to the file checked before
        const std::string why = check ? check->reason : check.error().message();
        inform(ImportMessage::ImportFileFaulty, why);
        return;
    }
    for (std::size_t r = 0; r < 3; ++r) {
        const PreviewRow& row = check->preview[r];
        const std::string* cells[6] = {&row.date, &row.code, &row.name, &row.open, &row.close, &row.volume};
        // Preview record r goes to grid row r + 1, e.g. record 0's close lands at index (0 + 1) *
        // 6 + 4 = 10.
        for (std::size_t c = 0; c < 6; ++c) m_grid[(r + 1) * 6 + c]->setText(q(*cells[c]));
    }
    showSummaryText(
        check->trailingBytes > 0
            ? QStringLiteral("共%1条记录，文件末尾不完整的%2字节将被忽略").arg(check->records).arg(check->trailingBytes)
            : QStringLiteral("共%1条记录").arg(check->records));
    m_confirm->setEnabled(true);
}

void DataAppendScreen::showHeadings(Source source) {
    // Setting m_source here is what makes confirm choose between append and bar import. Only cells
    // 0 to 5 change.
    m_source = source;
    for (std::size_t c = 0; c < 6; ++c)
        m_grid[c]->setText(QString::fromUtf8(source == Source::ImportFile ? kHeadings[c] : kFoundHeadings[c]));
}

void DataAppendScreen::chooseDailyBarsFolder() {
    const QString chosen = dialogs().openFolder(this, QStringLiteral("选择日线数据目录"));
    if (!chosen.isEmpty()) showDailyBarsSource(chosen);
}

void DataAppendScreen::chooseDailyBarsFile() {
    const QString chosen = dialogs().openFile(this, QStringLiteral("选择日线数据文件"),
                                              QStringLiteral("日线数据 (*.day *.txt *.csv);;所有文件 (*)"));
    if (!chosen.isEmpty()) showDailyBarsSource(chosen);
}

void DataAppendScreen::chooseNameList() {
    const QString chosen = dialogs().openFile(this, QStringLiteral("选择名称表（代码,名称）"),
                                              QStringLiteral("名称表 (*.csv *.txt);;所有文件 (*)"));
    if (chosen.isEmpty()) return;
    // A file that sourceKindOf does not classify as a name list is refused, and any earlier
    // m_nameList stays.
    if (sourceKindOf(pathOf(chosen)) != SourceKind::NameList) {
        inform(ImportMessage::NotANameList);
        return;
    }
    // The list is passed as nameFiles on every later importBars; appendImportFile does not use it.
    m_nameList = chosen;
    showSummaryText(
        QStringLiteral("已加选名称表 %1，导入时据此更新股票名称").arg(q(pathOf(chosen).filename().string())));
    // Confirm is enabled only when the daily-bars view shows a path. In the import-file view its
    // state is left as the check set it.
    if (m_source == Source::DailyBars && !m_path->text().trimmed().isEmpty()) m_confirm->setEnabled(true);
}

void DataAppendScreen::showDailyBarsSource(const QString& path) {
    m_path->setText(path);
    showHeadings(Source::DailyBars);
    const SourceSurvey found = surveySources({pathOf(path.trimmed())});
    // Kinds missing from the survey's map count as zero.
    auto count = [&](SourceKind kind) {
        const auto it = found.filesByKind.find(kind);
        return it == found.filesByKind.end() ? std::int64_t{0} : it->second;
    };
    // These 18 cells fill rows 1 to 3 (indices 6 to 23) as pairs of label and count. The CSV cell
    // adds bar tables and import files together.
    const QString cells[18] = {
        QStringLiteral("日线文件"),
        QStringLiteral("%1个").arg(count(SourceKind::ClientDayFile)),
        QStringLiteral("文本导出"),
        QStringLiteral("%1个").arg(count(SourceKind::ClientExport)),
        QStringLiteral("CSV文件"),
        QStringLiteral("%1个").arg(count(SourceKind::BarTable) + count(SourceKind::ImportFile)),
        QStringLiteral("名称表"),
        QStringLiteral("%1个").arg(count(SourceKind::NameList)),
        QStringLiteral("股票"),
        QStringLiteral("%1只").arg(found.stocks),
        QStringLiteral("日线"),
        QStringLiteral("%1条").arg(found.days),
        QStringLiteral("起始日期"),
        dateText(found.firstDate),
        QStringLiteral("截止日期"),
        dateText(found.lastDate),
        QStringLiteral("跳过文件"),
        QStringLiteral("%1个").arg(found.skipped.size()),
    };
    for (std::size_t i = 0; i < 18; ++i) m_grid[6 + i]->setText(cells[i]);
    // A name list alone renames the stocks stored.
    if (found.days == 0 && count(SourceKind::NameList) > 0) {
        showSummaryText(QStringLiteral("找到名称表%1个，按“确认数据”更新股票名称").arg(count(SourceKind::NameList)));
        m_confirm->setEnabled(true);
        return;
    }
    if (found.days == 0) {
        m_confirm->setEnabled(false);
        m_summary->clear();
        // NoDailyBars has no "%1", so the skipped-file list appears on its own lines below the
        // sentence.
        inform(ImportMessage::NoDailyBars,
               found.skipped.empty() ? std::string() : skippedText(found.skipped).toStdString());
        return;
    }
    showSummaryText(QStringLiteral("找到%1只股票的%2条日线，按“确认数据”导入").arg(found.stocks).arg(found.days));
    m_confirm->setEnabled(true);
}

// m_dailyBarsMenu is not disabled, but with m_dailyBars off it cannot be popped up.
void DataAppendScreen::setControlsEnabled(bool enabled) {
    m_browse->setEnabled(enabled);
    m_dailyBars->setEnabled(enabled);
    m_confirm->setEnabled(enabled);
    m_exit->setEnabled(enabled);
    m_path->setEnabled(enabled);
}

void DataAppendScreen::confirm() {
    // The controls go off before the modal question and stay off through the whole run.
    // Re-enabling at the end turns confirm on again for the same path.
    setControlsEnabled(false);
    const bool go = dialogs().confirm(this, QStringLiteral("您确认以上数据准确吗？"), QStringLiteral("追加数据"));
    const QString name = m_path->text().trimmed();
    // A refusal or an empty path does nothing. Otherwise m_source, set by the last showHeadings,
    // picks the action.
    if (go && !name.isEmpty()) {
        if (m_source == Source::ImportFile)
            appendImportFile(name);
        else
            importDailyBars(name);
    }
    setControlsEnabled(true);
}

void DataAppendScreen::importDailyBars(const QString& name) {
    m_progress->setValue(0);
    m_progress->show();
    showSummaryText(QStringLiteral("正在导入日线……"));
    // Only non-input events are processed, so the bar and summary repaint while clicks and keys
    // wait until the run ends.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    BarImportOptions options;
    if (!m_nameList.isEmpty()) options.nameFiles.push_back(pathOf(m_nameList));
    options.progress = [this](std::int64_t done, std::int64_t total) {
        // The product is formed in 64 bits before the cast, e.g. done 37 of total 200 gives 185. A
        // total of 0 shows the bar full.
        m_progress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
    const BarImportOutcome outcome = importBars(context().appDir, {pathOf(name)}, options);
    m_progress->hide();
    // The summary is shown even after an error, with the counts up to the interruption.
    showSummaryText(q(summaryText(outcome.summary)));
    // An error hides the skipped-file list. The at-limit box shows either way, so two boxes can
    // follow one another.
    if (outcome.error)
        inform(ImportMessage::ImportInterrupted, outcome.error->message());
    else if (!outcome.skipped.empty())
        dialogs().inform(this, skippedText(outcome.skipped), QStringLiteral("导入日线"));
    if (!outcome.atLimit.empty()) dialogs().inform(this, atLimitText(outcome.atLimit), QStringLiteral("导入日线"));
}

void DataAppendScreen::appendImportFile(const QString& name) {
    std::error_code ec;
    // If the path no longer names a regular file, nothing happens and no message is shown.
    if (std::filesystem::is_regular_file(pathOf(name), ec)) {
        m_progress->setValue(0);
        m_progress->show();
        showSummaryText(QStringLiteral("正在追加数据……"));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        AppendOptions options;
        options.progress = [this](std::int64_t done, std::int64_t total) {
            m_progress->setValue(total > 0 ? static_cast<int>(done * 1000 / total) : 1000);
            QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        };
        // The hf:: qualifier is needed because this member's own name would otherwise hide the
        // free function.
        const AppendOutcome outcome = hf::appendImportFile(context().appDir, pathOf(name), options);
        m_progress->hide();
        showSummaryText(q(summaryText(outcome.summary)));
        // The summary line was set before this message, so the counts stay visible behind it.
        if (outcome.error) inform(ImportMessage::AppendInterrupted, outcome.error->message());
    }
}

}  // namespace hf
