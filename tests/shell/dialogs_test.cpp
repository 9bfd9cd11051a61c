#include "shell/dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <functional>
#include <utility>

#include "support/temp_dir.h"

namespace hf {
namespace {

// Runs `ask` and, once its message box is up, records where the box stands and closes it.
QRect boxGeometryWhile(const std::function<void()>& ask) {
    QRect where;
    QTimer::singleShot(0, [&where] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        where = box->frameGeometry();
        box->done(0);
    });
    ask();
    return where;
}

// A screen shows its messages from its load handler, before it is on the screen itself; the
// box must then stand in the middle of the screen, not at the corner where the hidden window
// was created.
TEST(QtDialogs, MessageOfAScreenNotYetShownIsCentredOnTheScreen) {
    QWidget hidden;
    hidden.setGeometry(0, 0, 700, 400);
    QtDialogs dialogs;
    const QPoint middle = QGuiApplication::primaryScreen()->availableGeometry().center();
    const QRect informed =
        boxGeometryWhile([&] { dialogs.inform(&hidden, QStringLiteral("没有找到股票"), QStringLiteral("无股票")); });
    const QRect asked = boxGeometryWhile(
        [&] { (void)dialogs.confirm(&hidden, QStringLiteral("您确认以上数据准确吗？"), QStringLiteral("追加数据")); });
    for (const QRect& r : {informed, asked}) {
        EXPECT_LE((r.center() - middle).manhattanLength(), 40)
            << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

QStringList buttonTexts(QWidget* dialog) {
    QStringList texts;
    for (auto* b : dialog->findChild<QDialogButtonBox*>()->buttons()) texts << b->text();
    return texts;
}

// The toolkit's own texts are Chinese: the file dialog with its captions and buttons, and the
// context menu of every text box.
TEST(QtDialogs, FileDialogAndContextMenusAreChinese) {
    QStringList buttons;
    QStringList labels;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        buttons = buttonTexts(dialog);
        for (auto* label : dialog->findChildren<QLabel*>()) labels << label->text();
        dialog->reject();
    });
    EXPECT_EQ(QtDialogs().openFile(nullptr, QStringLiteral("选择数据文件"), QStringLiteral("数据文件 (*.*)")),
              QString());
    EXPECT_EQ(buttons, (QStringList{QStringLiteral("打开(&O)"), QStringLiteral("取消")}));
    EXPECT_TRUE(labels.contains(QStringLiteral("查找范围："))) << labels.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("文件名称(&N)："))) << labels.join(QLatin1Char('|')).toStdString();

    QLineEdit box;
    std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList items;
    for (auto* action : menu->actions())
        if (!action->isSeparator()) items << action->text();
    for (const char* english : {"Undo", "Redo", "Cut", "Copy", "Paste", "Delete", "Select All"})
        EXPECT_FALSE(items.join(QLatin1Char('|')).contains(QLatin1String(english)))
            << items.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(items.join(QLatin1Char('|')).contains(QStringLiteral("复制")))
        << items.join(QLatin1Char('|')).toStdString();
}

// Runs `ask` and, once its save dialog is up, records the folder and file it offers, then
// saves to `answer` (or cancels when empty).
std::pair<QString, QString> saveDialogWhile(const std::function<void()>& ask, const QString& answer) {
    std::pair<QString, QString> offered;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        offered = {dialog->directory().absolutePath(), dialog->selectedFiles().value(0)};
        if (answer.isEmpty()) return dialog->reject();
        dialog->selectFile(answer);
        static_cast<QDialog*>(dialog)->accept();
    });
    ask();
    return offered;
}

// Export and picture saves suggest a plain file name: the dialog opens in the documents folder
// (home without one), then where the user saved last, never in the program's working directory.
TEST(QtDialogs, SaveDialogStartsInDocumentsThenWhereTheUserSavedLast) {
    test::TempDir home;
    const QString homePath = QString::fromStdString(home.path().string());
    const QByteArray oldHome = qgetenv("HOME");
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("HOME", homePath.toUtf8());
    qputenv("XDG_CONFIG_HOME", (homePath + QStringLiteral("/.config")).toUtf8());
    QtDialogs dialogs;
    auto save = [&](const QString& suggested) {
        return [&dialogs, suggested] {
            (void)dialogs.saveFile(nullptr, QStringLiteral("导出股票列表"), suggested,
                                   QStringLiteral("CSV 文件 (*.csv)"));
        };
    };
    // Without a documents folder: home.
    auto offered = saveDialogWhile(save(QStringLiteral("股票列表.csv")), QString());
    EXPECT_EQ(offered.first, homePath);
    EXPECT_EQ(offered.second, homePath + QStringLiteral("/股票列表.csv"));
    QDir(homePath).mkpath(QStringLiteral("Documents"));
    QDir(homePath).mkpath(QStringLiteral("exports"));
    offered = saveDialogWhile(save(QStringLiteral("股票列表.csv")), homePath + QStringLiteral("/exports/自选股.csv"));
    EXPECT_EQ(offered.first, homePath + QStringLiteral("/Documents"));
    offered = saveDialogWhile(save(QStringLiteral("600519.png")), QString());
    EXPECT_EQ(offered.first, homePath + QStringLiteral("/exports"));
    EXPECT_EQ(offered.second, homePath + QStringLiteral("/exports/600519.png"));
    // A full path is offered as it is.
    offered = saveDialogWhile(save(homePath + QStringLiteral("/Documents/a.csv")), QString());
    EXPECT_EQ(offered.second, homePath + QStringLiteral("/Documents/a.csv"));
    qputenv("HOME", oldHome);
    if (oldConfig.isEmpty())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", oldConfig);
}

}  // namespace
}  // namespace hf
