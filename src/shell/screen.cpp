#include "shell/screen.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPalette>
#include <QScreen>

#include "shell/twips.h"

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
    show();
    raise();
    activateWindow();
}

void Screen::closeEvent(QCloseEvent* event) {
    // The window manager's close (Alt+F4) is refused: screens close through their own controls.
    if (!m_closing) event->ignore();
}

}  // namespace hf
