#include "app/screenshot_tour.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QKeyEvent>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <cstdio>
#include <memory>
#include <vector>

#include "shell/navigator.h"
#include "shell/screen.h"

namespace hf {
namespace {

struct Step {
    enum Kind { Capture, Click, Key } kind;
    const char* name;  // button to click on the front screen
    int key = 0;
};

// Main menu → data append → back; query → chart → back → screening → back → main menu;
// investment menu → trades, cash, analysis → fund chart → back; backup; exit.
const std::vector<Step> kTour = {
    {Step::Capture, nullptr},  {Step::Click, "Command2"}, {Step::Capture, nullptr},
    {Step::Click, "Command3"}, {Step::Click, "Command1"}, {Step::Capture, nullptr},
    {Step::Click, "Command4"}, {Step::Capture, nullptr},  {Step::Key, nullptr, Qt::Key_Escape},
    {Step::Click, "Command1"}, {Step::Capture, nullptr},  {Step::Click, "Command6"},
    {Step::Click, "Command3"}, {Step::Click, "Command5"}, {Step::Capture, nullptr},
    {Step::Click, "Command1"}, {Step::Capture, nullptr},  {Step::Click, "Command5"},
    {Step::Click, "Command2"}, {Step::Capture, nullptr},  {Step::Click, "Command5"},
    {Step::Click, "Command3"}, {Step::Capture, nullptr},  {Step::Click, "Command2"},
    {Step::Capture, nullptr},  {Step::Click, "Command1"}, {Step::Click, "Command4"},
    {Step::Click, "Command4"}, {Step::Click, "Command6"}, {Step::Capture, nullptr},
    {Step::Click, "Command3"}, {Step::Click, "Command4"},
};

// Time for the window manager to map and the screen to paint before a picture is taken.
constexpr int kSettleMs = 600;

class Tour final : public QObject {
public:
    Tour(Navigator& navigator, QString outDir)
        : QObject(&navigator), m_navigator(navigator), m_dir(std::move(outDir)) {}

    void next() {
        // A message box in the way (a first-start notice) is answered as a user would: OK.
        if (auto* modal = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "screenshots: closing \"%s\"\n", qPrintable(modal->windowTitle()));
            modal->accept();
            QTimer::singleShot(kSettleMs, this, [this] { next(); });
            return;
        }
        if (m_step >= kTour.size()) return;
        const Step step = kTour[m_step++];
        Screen* front = m_navigator.front();
        if (!front) return;
        if (step.kind == Step::Capture) capture(front);
        if (step.kind == Step::Click) click(front, step.name);
        if (step.kind == Step::Key) {
            QKeyEvent press(QEvent::KeyPress, step.key, Qt::NoModifier);
            QApplication::sendEvent(front->focusWidget() ? front->focusWidget() : front, &press);
        }
        QTimer::singleShot(kSettleMs, this, [this] { next(); });
    }

private:
    void capture(Screen* screen) {
        const QString file = QDir(m_dir).filePath(screen->objectName() + QStringLiteral(".png"));
        const QPixmap picture = screen->screen()->grabWindow(screen->winId());
        if (!picture.save(file))
            std::fprintf(stderr, "screenshots: cannot write %s\n", qPrintable(file));
        else
            std::fprintf(stderr, "screenshots: %s\n", qPrintable(file));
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
};

}  // namespace

void startScreenshotTour(Navigator& navigator, const QString& outDir) {
    QDir().mkpath(outDir);
    auto* tour = new Tour(navigator, outDir);
    QTimer::singleShot(kSettleMs, tour, [tour] { tour->next(); });
}

}  // namespace hf
