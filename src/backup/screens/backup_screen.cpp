/*
 * Builds the backup window from the backupLayout table and wires its three buttons: the first
 * writes the data directory to a zip chosen in a save dialog, the second restores it from a chosen
 * zip, and the third returns to the main menu. Restore runs in a fixed order: pick a file, check
 * the archive, confirm only when the directory already holds data, then call restoreAppDir under a
 * wait cursor. After a successful restore the returned writer lock is moved into the application
 * context, because the old lock stays on the replaced directory.
 */
#include "backup/screens/backup_screen.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <iterator>

#include "backup/app_dir_backup.h"
#include "backup/app_dir_restore.h"
#include "backup/screens/backup_layout.h"
#include "base/numbers.h"
#include "shell/dialogs.h"
#include "shell/navigator.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/widgets.h"
#include "store/startup.h"
#include "store/writer_lock.h"

namespace hf {
namespace {

using namespace palette;
namespace L = backupLayout;

const QString kTitle = QString::fromUtf8(L::kWindowTitle);
const QString kFilter = QStringLiteral("备份文件 (*.zip)");

// Passes the explicit byte count, so the conversion does not depend on a terminating null.
QString q(const std::string& utf8) { return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())); }
std::filesystem::path pathOf(const QString& text) { return std::filesystem::path(text.toStdString()); }

}  // namespace

BackupScreen::BackupScreen(AppContext& context)
    : Screen(context, ScreenId::Backup, kTitle, L::kWindowWidth, L::kWindowHeight, kPeach) {
    setObjectName(QStringLiteral("frmbackup"));
    auto* heading = makeLabel(this, QStringLiteral("Label1"), kTitle, L::kHeading,
                              screenFont(kSongTi, L::kHeadingPoints, true), kDarkRed);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    for (const int y : L::kRuleY) new RuleLine(this, L::kRuleLeft, y, L::kRuleRight, y, L::kRulePixels, kRed);
    m_directory = makeLabel(this, QStringLiteral("Label2"), QStringLiteral("数据目录：") + q(context.appDir.string()),
                            L::kDirectory, screenFont(kSongTi, L::kDirectoryPoints), kNavy);
    m_directory->setWordWrap(true);

    // The buttons are kept by table position, and the connects below bind index 0 to backup, 1 to
    // restore and 2 to leaving, so reordering kButtons rewires them.
    QPushButton* made[std::size(L::kButtons)] = {};
    for (std::size_t i = 0; i < std::size(L::kButtons); ++i) {
        const L::Button& b = L::kButtons[i];
        made[i] = makeButton(this, QString::fromLatin1(b.name), QString::fromUtf8(b.caption), b.box,
                             screenFont(kSongTi, b.points, true));
    }
    connect(made[0], &QPushButton::clicked, this, [this] { backup(); });
    connect(made[1], &QPushButton::clicked, this, [this] { restore(); });
    connect(made[2], &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::MainMenu); });
}

void BackupScreen::backup() {
    // The suggested file is in the home directory, under a name carrying today's date text and
    // ending in .zip.
    const QString suggested = QDir::homePath() + QStringLiteral("/禾丰备份-") + q(TodayText()) + QStringLiteral(".zip");
    QString file = dialogs().saveFile(this, QStringLiteral("备份数据"), suggested, kFilter);
    if (file.trimmed().isEmpty()) return;
    // A name typed without the extension gets one: "d" becomes "d.zip", while "D.ZIP" is left as
    // it is.
    if (!file.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive)) file += QLatin1String(".zip");
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto summary = backupAppDir(context().appDir, pathOf(file));
    // The cursor comes back before any message box is shown, whether the backup failed or
    // succeeded.
    QApplication::restoreOverrideCursor();
    if (!summary) {
        dialogs().inform(this, q(summary.error().message()), QStringLiteral("备份失败"));
        return;
    }
    dialogs().inform(this, QStringLiteral("已备份 %1 个文件到 %2").arg(summary->files).arg(file),
                     QStringLiteral("备份数据"));
}

void BackupScreen::restore() {
    const QString file = dialogs().openFile(this, QStringLiteral("选择备份文件"), kFilter);
    if (file.trimmed().isEmpty()) return;
    // The archive is checked before the confirmation, so a bad archive is reported without asking
    // anything.
    const auto entries = checkBackupArchive(pathOf(file));
    if (!entries) {
        dialogs().inform(this, q(entries.error().message()), QStringLiteral("备份文件有误"));
        return;
    }
    // An empty data directory is restored without asking; otherwise a declined confirmation ends
    // here with nothing written.
    if (appDirHoldsData(context().appDir) &&
        !dialogs().confirm(this,
                           QStringLiteral("恢复会用备份替换数据目录 %1 中的全部数据（行情、选股公式、查询结果和账本），"
                                          "现有数据不再保留。确定恢复吗？")
                               .arg(q(context().appDir.string())),
                           QStringLiteral("恢复数据")))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    auto restored = restoreAppDir(context().appDir, pathOf(file));
    QApplication::restoreOverrideCursor();
    if (!restored) {
        dialogs().inform(this, q(restored.error().message()), QStringLiteral("恢复失败"));
        return;
    }
    // The old writer lock stays on the swapped-out directory, so the lock held on the restored one
    // takes its place in the context.
    if (context().writerLock) *context().writerLock = std::move(restored->lock);
    QString done = QStringLiteral("已从备份恢复 %1 个文件").arg(restored->files);
    if (!restored->keptOldContent.empty())
        done += QStringLiteral("\n数据目录旁的文件未能全部移入，旧内容保留在 ") + q(restored->keptOldContent.string());
    dialogs().inform(this, done, QStringLiteral("恢复数据"));
}

}  // namespace hf
