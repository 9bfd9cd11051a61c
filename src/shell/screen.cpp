#include "shell/screen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

#include "shell/render/twips.h"
#include "shell/window_hints.h"

namespace hf {

Screen::Screen(AppContext& context, ScreenId id, const QString& caption, double widthTwips, double heightTwips,
               std::uint32_t backgroundBgr)
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_context(context), m_id(id) {
    setWindowTitle(caption);
    setFixedSize(twips::size(widthTwips, heightTwips));
    QPalette pal = palette();
    pal.setColor(QPalette::Window, bgrColor(backgroundBgr));
    setPalette(pal);
    setAutoFillBackground(true);
}

void Screen::showCentred() {
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        const QRect area = s->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
    winId();  // the native window must exist for its hints to be set before it is mapped
    // The trade screen stays where it opened.
    applyWindowHints(this, m_id == ScreenId::Trades ? WindowMoves::Refused : WindowMoves::Allowed);
    show();
    raise();
    activateWindow();
}

void Screen::restore() {
    if (isMinimized()) setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
}

void Screen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Restoring from inside the state change would be undone by the rest of it.
    if (event->type() == QEvent::WindowStateChange && isMinimized() && !m_closing)
        QMetaObject::invokeMethod(this, &Screen::restore, Qt::QueuedConnection);
}

void Screen::keyPressEvent(QKeyEvent* event) {
    // Buttons take only Space; Enter reaches the screen when no control of it used the key.
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget* focused = focusWidget();
    const bool button = qobject_cast<QPushButton*>(focused) || qobject_cast<QToolButton*>(focused);
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && button && focused->isEnabled()) {
        static_cast<QAbstractButton*>(focused)->click();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Screen::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4) is refused: screens close through their own controls.
    if (!m_closing) event->ignore();
}

}  // namespace hf
