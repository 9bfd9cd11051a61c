#include "app/screenshot_tour.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QEventLoop>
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

#include "app/screenshot_tours.h"
#include "shell/navigator.h"
#include "shell/render/picture_export.h"
#include "shell/screen.h"

namespace hf {
namespace {

using Step = TourStep;

// Time for the window manager to map and the screen to paint before a picture is taken.
constexpr int kSettleMs = 600;

// The folder a tour chooses in a folder dialog: HEFENG_SCREENSHOT_FOLDER; without it the dialog
// is cancelled.
QString folderToChoose() { return qEnvironmentVariable("HEFENG_SCREENSHOT_FOLDER"); }

class Tour final : public QObject {
public:
    Tour(Navigator& navigator, const std::vector<Step>& steps, QString outDir)
        : QObject(&navigator), m_navigator(navigator), m_steps(steps), m_dir(std::move(outDir)) {}

    void next() {
        // A window pictured while it stands holds the tour until its picture is taken.
        if (m_holding) return after(kSettleMs);
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            answer(modal);
            return after(kSettleMs);
        }
        if (m_step >= m_steps.size()) return;
        const Step step = m_steps[m_step++];
        Screen* front = m_navigator.front();
        if (!front) return;
        std::fprintf(stderr, "screenshots: step %zu on %s\n", m_step, qPrintable(front->objectName()));
        perform(front, step);
        after(kSettleMs);
    }

protected:
    // A window awaited by CaptureWhenShown: pictured from the event loop's next turn, which the
    // work behind it gives (a screening run lets events run once per stock).
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* window = qobject_cast<QWidget*>(watched);
        if (event->type() == QEvent::Show && window && window->isWindow() && !m_awaited.isEmpty() &&
            window->objectName() == m_awaited) {
            QApplication::instance()->removeEventFilter(this);
            m_awaited.clear();
            QTimer::singleShot(0, this, [this, shown = QPointer<QWidget>(window)] { pictureStanding(shown); });
        }
        return QObject::eventFilter(watched, event);
    }

private:
    void after(int ms) {
        QTimer::singleShot(ms, this, [this] { next(); });
    }

    void perform(Screen* front, const Step& step) {
        switch (step.kind) {
            case Step::Capture:
                save(front->screen()->grabWindow(front->winId()), step.name);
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
            case Step::CaptureWhenShown:
                m_awaited = QString::fromLatin1(step.name);
                QApplication::instance()->installEventFilter(this);
                break;
            case Step::Click:
                click(front, step.name);
                break;
            case Step::Trigger:
                trigger(front, step.name);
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
    }

    // The work that showed the window waits here while the window maps and paints.
    void pictureStanding(const QPointer<QWidget>& window) {
        m_holding = true;
        QEventLoop settle;
        QTimer::singleShot(kSettleMs, &settle, &QEventLoop::quit);
        settle.exec();
        if (window) save(window->screen()->grabWindow(window->winId()), window->objectName());
        m_holding = false;
    }

    // A dialog in the way is pictured when the next step asks for it, then answered as a user
    // would: OK (a message box's default button), a save dialog with the suggested name in the
    // data directory, a folder dialog with the folder to choose.
    void answer(QDialog* modal) {
        if (m_step < m_steps.size() && m_steps[m_step].kind == Step::CaptureDisplay && modal != m_pictured) {
            const Step step = m_steps[m_step++];
            save(modal->screen()->grabWindow(0), step.name);
            m_pictured = modal;
            return;
        }
        std::fprintf(stderr, "screenshots: answering \"%s\"\n", qPrintable(modal->windowTitle()));
        if (auto* files = qobject_cast<QFileDialog*>(modal); files && files->fileMode() == QFileDialog::Directory) {
            if (folderToChoose().isEmpty()) return modal->reject();
            files->setDirectory(folderToChoose());  // chosen as the folder shown, nothing selected in it
        } else if (files) {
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

    // Queued, as a click is: a dialog the item opens is met by the next step.
    void trigger(Screen* screen, const char* name) {
        auto* action = screen->findChild<QAction*>(QString::fromLatin1(name));
        if (!action) {
            std::fprintf(stderr, "screenshots: no %s on %s\n", name, qPrintable(screen->objectName()));
            return;
        }
        QMetaObject::invokeMethod(action, &QAction::trigger, Qt::QueuedConnection);
    }

    Navigator& m_navigator;
    const std::vector<Step>& m_steps;
    QString m_dir;
    std::size_t m_step = 0;
    QPointer<QDialog> m_pictured;  // the dialog pictured last: answered next
    QString m_awaited;             // the window a CaptureWhenShown waits for
    bool m_holding = false;        // a window is being pictured while it stands
};

}  // namespace

void startScreenshotTour(Navigator& navigator, const std::vector<TourStep>& steps, const QString& outDir) {
    std::error_code ec;
    std::filesystem::create_directories(outDir.toStdString(), ec);
    auto* tour = new Tour(navigator, steps, outDir);
    QTimer::singleShot(kSettleMs, tour, [tour] { tour->next(); });
}

}  // namespace hf
