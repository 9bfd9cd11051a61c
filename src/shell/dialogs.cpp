#include "shell/dialogs.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>

#include "shell/window_hints.h"

namespace hf {

namespace {

// A screen may report from its load handler, before its window is on the screen: a box owned
// by that hidden window would stand where the window was created, so it goes to the middle of
// the screen instead.
QWidget* boxOwner(QWidget* parent) { return parent && parent->window()->isVisible() ? parent : nullptr; }

// Message boxes carry no window buttons either: they close through their own buttons.
void withoutWindowButtons(QWidget* box) {
    box->winId();
    applyWindowHints(box, WindowMoves::Allowed);
}

}  // namespace

void QtDialogs::inform(QWidget* parent, const QString& message, const QString& title) {
    QMessageBox box(QMessageBox::Information, title, message, QMessageBox::NoButton, boxOwner(parent));
    box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    withoutWindowButtons(&box);
    box.exec();
}

bool QtDialogs::confirm(QWidget* parent, const QString& message, const QString& title) {
    QMessageBox box(QMessageBox::Question, title, message, QMessageBox::NoButton, boxOwner(parent));
    QPushButton* ok = box.addButton(QStringLiteral("确定"), QMessageBox::AcceptRole);
    QPushButton* cancel = box.addButton(QStringLiteral("取消"), QMessageBox::RejectRole);
    box.setDefaultButton(ok);
    box.setEscapeButton(cancel);
    withoutWindowButtons(&box);
    box.exec();
    return box.clickedButton() == ok;
}

QString Dialogs::openFolder(QWidget*, const QString&) { return QString(); }

QString QtDialogs::openFolder(QWidget* parent, const QString& title) {
    return QFileDialog::getExistingDirectory(parent, title);
}

QString QtDialogs::openFile(QWidget* parent, const QString& title, const QString& filter) {
    // The toolkit's own dialog, whatever the desktop: its texts are the Chinese ones loaded at start.
    QFileDialog dialog(parent, title, QString(), filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    withoutWindowButtons(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    return dialog.selectedFiles().constFirst();
}

QString Dialogs::saveFile(QWidget*, const QString&, const QString&, const QString&) { return QString(); }

QString QtDialogs::saveFile(QWidget* parent, const QString& title, const QString& suggested, const QString& filter) {
    QString start = suggested;
    if (QFileInfo(suggested).isRelative()) {
        QString folder = m_lastSaveFolder;
        if (folder.isEmpty()) folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
        start = QDir(folder).filePath(suggested);
    }
    QFileDialog dialog(parent, title, start, filter);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.selectFile(start);
    withoutWindowButtons(&dialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
    const QString chosen = dialog.selectedFiles().constFirst();
    m_lastSaveFolder = QFileInfo(chosen).absolutePath();
    return chosen;
}

}  // namespace hf
