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

}  // namespace
}  // namespace hf
