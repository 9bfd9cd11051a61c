#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <QScreen>
#include <QTimer>

#include "shell/dialogs.h"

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
    const QRect informed = boxGeometryWhile([&] { dialogs.inform(&hidden, QStringLiteral("没有找到股票"), QStringLiteral("无股票")); });
    const QRect asked = boxGeometryWhile([&] { (void)dialogs.confirm(&hidden, QStringLiteral("您确认以上数据准确吗？"), QStringLiteral("追加数据")); });
    for (const QRect& r : {informed, asked}) {
        EXPECT_LE((r.center() - middle).manhattanLength(), 40) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
}

}  // namespace
}  // namespace hf
