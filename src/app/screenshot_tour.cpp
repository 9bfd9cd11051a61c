#include "app/screenshot_tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#include "shell/navigator.h"
#include "shell/render/picture_export.h"
#include "shell/screen.h"

namespace hf {
namespace {

struct Step {
    enum Kind {
        Capture,         // the front screen's window, as <name or screen name>.png
        CaptureDisplay,  // the whole display (a dialog over a screen), as <name>.png
        CaptureArea,     // the front screen's part of the display with an open popup, as <name>.png
        Click,           // the front screen's button called name
        Key,             // key pressed times on the focused widget
        Type,            // the latin text in name typed, one key at a time
        Hover,           // the pointer over the named child widget, at (x, y) per mille of its size
        Fill,            // the named text box given the UTF-8 text (as an input method would enter it)
        Popup,           // the named combo box's list opened
        Choose,          // the named combo box's item `times` chosen, as a click in its list would
    } kind;
    const char* name = nullptr;
    const char* text = nullptr;
    int key = 0;
    int times = 1;
    int x = 0, y = 0;
};

Step capture(const char* name = nullptr) { return {Step::Capture, name}; }
Step captureDisplay(const char* name) { return {Step::CaptureDisplay, name}; }
Step captureArea(const char* name) { return {Step::CaptureArea, name}; }
Step click(const char* button) { return {Step::Click, button}; }
Step key(int k, int times = 1) { return {Step::Key, nullptr, nullptr, k, times}; }
Step type(const char* text) { return {Step::Type, text}; }
Step hover(const char* child, int x, int y) { return {Step::Hover, child, nullptr, 0, 1, x, y}; }
Step fill(const char* box, const char* text) { return {Step::Fill, box, text}; }
Step popup(const char* combo) { return {Step::Popup, combo}; }
Step choose(const char* combo, int item) { return {Step::Choose, combo, nullptr, 0, item}; }

// Main menu → data append (导入日线's menu opened) → back; query → chart → back → screening (two
// formulas saved and the formula list opened; both modes, a formula's backtest) → back → main menu;
// investment menu → trades, cash, analysis → fund chart → back; backup; then the evening of a
// chart user: "gzmt" typed on the query screen, its chart walked with the arrow keys, zoomed out
// to a year with MACD below, 隆基绿能 found by its initials and flipped to the adjusted view
// across its 10转4, added to the watch list, the watch list opened (with KDJ and BOLL), 卓胜微's
// day cursor on a suspected ex-rights day, then formulas of the book drawn in the lower pane and over
// the candles; the list exported; the trade
// screen's code box finding a stock by its initials; exit.
const std::vector<Step> kTour = {
    capture(),
    click("Command2"),
    capture(),
    // 导入日线's menu: a folder, a file, and a name list to take the names from.
    click("Command4"),
    captureArea("frmwjapp-daily-bars-menu"),
    key(Qt::Key_Escape),
    click("Command3"),
    click("Command1"),
    capture(),
    click("Command4"),
    capture(),
    key(Qt::Key_Escape),
    click("Command1"),
    capture(),
    // Two formulas saved, then the formula list opened: numbered from 1, as the command line
    // numbers them.
    click("Check1"),
    fill("Text2", "反转初现"),
    click("Command1"),
    click("Check2"),
    fill("Text2", "量比放大"),
    click("Command1"),
    popup("Combo15"),
    captureArea("frmtjxg-formula-list"),
    key(Qt::Key_Escape),
    // The screening screen's formula mode: the book's formula with parameters chosen, its text
    // with its parameter table, then one with an error.
    click("Option2_1"),
    choose("Combo25", 2),
    capture("frmtjxg-formula"),
    // Its backtest over the last three years of the stored days, then back to the editor.
    click("Command9"),
    click("Command1"),
    capture("frmhc-backtest"),
    click("Command2"),
    click("Option2_0"),
    click("Option2_1"),
    key(Qt::Key_End),
    type(" AND MAA(C,5)"),
    capture("frmtjxg-formula-error"),
    click("Option2_0"),
    click("Command6"),
    click("Command3"),
    click("Command5"),
    capture(),
    click("Command1"),
    capture(),
    click("Command5"),
    click("Command2"),
    capture(),
    click("Command5"),
    click("Command3"),
    capture(),
    click("Command2"),
    capture(),
    click("Command1"),
    click("Command4"),
    click("Command4"),
    click("Command6"),
    capture(),
    click("Command3"),
    // The chart user's evening, from the main menu.
    click("Command1"),
    type("gzmt"),
    capture("FRMSJCX-jump"),
    key(Qt::Key_Return),
    hover("pict1", 450, 250),
    key(Qt::Key_Left, 8),
    capture("frmfx-cursor-crosshair"),
    key(Qt::Key_Down, 4),
    key(Qt::Key_F5),
    capture("frmfx-year-macd"),
    type("ljln"),
    capture("frmfx-jump"),
    key(Qt::Key_Return),
    key(Qt::Key_Home, 2),
    capture("frmfx-601012-raw"),
    key(Qt::Key_F7),
    capture("frmfx-601012-adjusted"),
    // The same stock's weekly and monthly bars (F9), then back to days.
    key(Qt::Key_F9),
    capture("frmfx-601012-weekly"),
    key(Qt::Key_F9),
    capture("frmfx-601012-monthly"),
    key(Qt::Key_F9),
    key(Qt::Key_Insert),
    capture("frmfx-watch-added"),
    key(Qt::Key_Escape),
    click("CommandWatch"),
    capture("frmfx-watch-list"),
    key(Qt::Key_F5),
    key(Qt::Key_F6, 2),
    capture("frmfx-kdj-boll"),
    // 卓胜微's 10转7 of 2022-06-30 has no event in the tour's data: a suspected ex-rights day.
    type("300782"),
    key(Qt::Key_Return),
    key(Qt::Key_Left, 159),
    capture("chart-300782-unexplained-drop"),
    // Formulas of the book on the chart: F5 past RSI to the second formula, F6 past BOLL to the first.
    key(Qt::Key_F5, 3),
    key(Qt::Key_F6),
    capture("frmfx-formula"),
    // Built-in formulas after the book's (the third, 金叉放量, is a condition and may be drawn both
    // ways): DMI below the candles, EXPMA over them.
    key(Qt::Key_F5, 2),
    key(Qt::Key_F6, 3),
    capture("frmfx-builtin-dmi-expma"),
    key(Qt::Key_Escape),
    click("CommandExport"),
    captureDisplay("FRMSJCX-export-dialog"),
    captureDisplay("FRMSJCX-exported"),
    click("Command3"),
    click("Command5"),
    click("Command1"),
    click("Command1"),
    type("gzmt"),
    capture("frmjygl-jump"),
    key(Qt::Key_Return),
    capture("frmjygl-jumped"),
    click("Command5"),
    click("Command4"),
    click("Command4"),
};

// Time for the window manager to map and the screen to paint before a picture is taken.
constexpr int kSettleMs = 600;

class Tour final : public QObject {
public:
    Tour(Navigator& navigator, QString outDir)
        : QObject(&navigator), m_navigator(navigator), m_dir(std::move(outDir)) {}

    void next() {
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            answer(modal);
            QTimer::singleShot(kSettleMs, this, [this] { next(); });
            return;
        }
        if (m_step >= kTour.size()) return;
        const Step step = kTour[m_step++];
        Screen* front = m_navigator.front();
        if (!front) return;
        std::fprintf(stderr, "screenshots: step %zu on %s\n", m_step, qPrintable(front->objectName()));
        switch (step.kind) {
            case Step::Capture:
                save(front->screen()->grabWindow(front->winId()), step.name ? step.name : front->objectName());
                break;
            case Step::CaptureDisplay:
                save(front->screen()->grabWindow(0), step.name);
                break;
            case Step::CaptureArea: {
                QRect area = front->frameGeometry();
                if (QWidget* popup = QApplication::activePopupWidget()) area |= popup->frameGeometry();
                save(front->screen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()), step.name);
                break;
            }
            case Step::Click:
                click(front, step.name);
                break;
            case Step::Key:
                for (int i = 0; i < step.times; ++i) press(front, step.key, QString());
                break;
            case Step::Type:
                for (const QChar c : QString::fromLatin1(step.name))
                    press(front, c.isDigit() ? Qt::Key_0 + c.digitValue() : Qt::Key_A + (c.toUpper().unicode() - 'A'),
                          QString(c));
                break;
            case Step::Hover:
                hoverOver(front, step);
                break;
            case Step::Fill:
                if (auto* box = child<QLineEdit>(front, step.name)) box->setText(QString::fromUtf8(step.text));
                break;
            case Step::Popup:
                if (auto* combo = child<QComboBox>(front, step.name)) combo->showPopup();
                break;
            case Step::Choose:
                if (auto* combo = child<QComboBox>(front, step.name)) {
                    combo->setCurrentIndex(step.times);
                    emit combo->activated(step.times);
                }
                break;
        }
        QTimer::singleShot(kSettleMs, this, [this] { next(); });
    }

private:
    // A dialog in the way is pictured when the next step asks for it, then answered as a user
    // would: OK (a message box's default button), and a save dialog with the suggested name in
    // the data directory.
    void answer(QDialog* modal) {
        if (m_step < kTour.size() && kTour[m_step].kind == Step::CaptureDisplay && modal != m_pictured) {
            const Step step = kTour[m_step++];
            save(modal->screen()->grabWindow(0), step.name);
            m_pictured = modal;
            return;
        }
        std::fprintf(stderr, "screenshots: answering \"%s\"\n", qPrintable(modal->windowTitle()));
        if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            const QString suggested = files->selectedFiles().value(0);
            files->selectFile(QDir(QString::fromStdString(m_navigator.context().appDir.string()))
                                  .filePath(QFileInfo(suggested).fileName()));
        }
        if (auto* box = qobject_cast<QMessageBox*>(modal); box && box->defaultButton()) {
            box->defaultButton()->click();
            return;
        }
        modal->accept();
    }

    void save(const QPixmap& picture, const QString& name) {
        const QString file = QDir(m_dir).filePath(name + QStringLiteral(".png"));
        if (const Status saved = savePng(picture.toImage(), file.toStdString()); !saved)
            std::fprintf(stderr, "screenshots: %s\n", saved.error().message().c_str());
        else
            std::fprintf(stderr, "screenshots: %s\n", qPrintable(file));
    }

    template <typename W>
    static W* child(Screen* screen, const char* name) {
        auto* w = screen->findChild<W*>(QString::fromLatin1(name));
        if (!w) std::fprintf(stderr, "screenshots: no %s on %s\n", name, qPrintable(screen->objectName()));
        return w;
    }

    // Keys go to an open popup (a menu, a combo box's list) first, as they do for a user.
    static void press(Screen* screen, int k, const QString& text) {
        QWidget* target = QApplication::activePopupWidget() ? QApplication::activePopupWidget()
                          : QApplication::focusWidget()     ? QApplication::focusWidget()
                                                            : screen;
        QKeyEvent down(QEvent::KeyPress, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, k, Qt::NoModifier, text);
        QApplication::sendEvent(target, &up);
        QApplication::processEvents();
    }

    static void hoverOver(Screen* screen, const Step& step) {
        auto* child = screen->findChild<QWidget*>(QString::fromLatin1(step.name));
        if (!child) {
            std::fprintf(stderr, "screenshots: no %s on %s\n", step.name, qPrintable(screen->objectName()));
            return;
        }
        QCursor::setPos(child->mapToGlobal(QPoint(child->width() * step.x / 1000, child->height() * step.y / 1000)));
    }

    void click(Screen* screen, const char* name) {
        auto* button = screen->findChild<QAbstractButton*>(QString::fromLatin1(name));
        if (!button) {
            std::fprintf(stderr, "screenshots: no %s on %s\n", name, qPrintable(screen->objectName()));
            return;
        }
        // Queued, so that a message box the click opens is met by the next step, not waited on.
        QMetaObject::invokeMethod(button, &QAbstractButton::click, Qt::QueuedConnection);
    }

    Navigator& m_navigator;
    QString m_dir;
    std::size_t m_step = 0;
    QPointer<QDialog> m_pictured;  // the dialog pictured last: answered next
};

}  // namespace

void startScreenshotTour(Navigator& navigator, const QString& outDir) {
    std::error_code ec;
    std::filesystem::create_directories(outDir.toStdString(), ec);
    auto* tour = new Tour(navigator, outDir);
    QTimer::singleShot(kSettleMs, tour, [tour] { tour->next(); });
}

}  // namespace hf
