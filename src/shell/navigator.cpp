/*
 * Keeps the open screens in the order they came to the front, so the last entry is the screen in
 * front, and builds new screens from the factories registered for each ScreenId. Opening an id
 * that already has a screen reuses that screen and moves it last. Closing a screen marks it, runs
 * its close handler, disables and hides it, drops it from the list and deletes it later; when the
 * list is empty, finished is emitted. An application-wide event filter swallows user input aimed
 * at a listed screen behind the front one and queues a restore of the front screen.
 */
#include "shell/navigator.h"

#include <QApplication>
#include <QShortcut>
#include <algorithm>

#include "shell/screen.h"

namespace hf {

Navigator::Navigator(std::filesystem::path appDir, Dialogs& dialogs) : m_context{std::move(appDir), dialogs, *this} {
    // The filter watches every object of the application; without an application object, no input
    // is kept from screens behind.
    if (qApp) qApp->installEventFilter(this);
}

Navigator::~Navigator() {
    // Screens still listed are deleted here; closed ones were already dropped by forget and go
    // through deleteLater, and a null QPointer means the screen is already gone.
    for (auto& s : m_screens)
        if (s) delete s.data();
}

// Registering the same id again replaces its factory.
void Navigator::registerScreen(ScreenId id, Factory factory) { m_factories[id] = std::move(factory); }

bool Navigator::canOpen(ScreenId id) const { return m_factories.contains(id); }

Screen* Navigator::find(ScreenId id) const {
    for (const auto& s : m_screens)
        if (s && s->screenId() == id) return s.data();
    return nullptr;
}

std::vector<Screen*> Navigator::openScreens() const {
    std::vector<Screen*> out;
    for (const auto& s : m_screens)
        if (s) out.push_back(s.data());
    return out;
}

Screen* Navigator::front() const {
    // Walks from the end, so the screen moved or added last wins; hidden screens and closing ones
    // are passed over.
    for (auto it = m_screens.rbegin(); it != m_screens.rend(); ++it)
        if (*it && (*it)->isVisible() && !(*it)->isClosing()) return it->data();
    return nullptr;
}

Screen* Navigator::openWith(ScreenId id, const std::any& arguments) {
    if (Screen* existing = find(id)) {
        if (arguments.has_value()) existing->receive(arguments);
        // It comes to the front: last in the order, out of a minimised state.
        const auto at = std::find(m_screens.begin(), m_screens.end(), existing);
        // Moves the found entry to the end and keeps the others in order: [A, B, C] with A
        // existing becomes [B, C, A].
        std::rotate(at, at + 1, m_screens.end());
        existing->show();
        existing->restore();
        existing->activated();
        return existing;
    }
    const auto it = m_factories.find(id);
    if (it == m_factories.end()) return nullptr;
    // The new screen goes into the list, and the navigator deletes it on close or in its
    // destructor.
    Screen* screen = it->second(m_context);
    m_screens.emplace_back(screen);
    if (arguments.has_value()) screen->receive(arguments);
    screen->load();
    // load may itself close or replace the new screen; then it is neither shown nor activated,
    // though its pointer is still returned.
    if (find(id) == screen && !screen->isClosing()) {
        screen->showCentred();
        screen->activated();
    }
    return screen;
}

void Navigator::close(Screen* screen) {
    // Marking comes first, so a close handler that closes the same screen again returns here at
    // once.
    if (!screen || screen->isClosing()) return;
    screen->markClosing();
    screen->closing();
    // Input queued for the screen before it closed (clicks made while it was busy) must not act
    // on it any more: a closed screen takes no input until it is deleted.
    screen->setEnabled(false);
    screen->hide();
    forget(screen);
    screen->deleteLater();
    // A hidden screen stays listed and still counts as open, so hiding the last screen does not
    // end the run.
    if (openScreens().empty()) emit finished();
}

Screen* Navigator::replaceWith(Screen* from, ScreenId to, const std::any& arguments) {
    // Keep the run alive across the gap between closing and opening.
    const QPointer<Screen> guard(from);
    // These are the steps of close without its finished check, which comes only after the next
    // screen is opened, so replacing the only screen does not end the run; a null or closing from
    // only leads to the open.
    if (from && !from->isClosing()) {
        from->markClosing();
        from->closing();
        from->setEnabled(false);
        from->hide();
        forget(from);
        from->deleteLater();
    }
    Screen* opened = openWith(to, arguments);
    if (openScreens().empty()) emit finished();
    return opened;
}

void Navigator::requestRestart() {
    m_restart = true;
    // openScreens returns a copy, because each close removes from m_screens; m_restart is set
    // first so that a handler of finished sees it.
    for (Screen* s : openScreens()) close(s);
}

void Navigator::hide(Screen* screen) {
    // The screen stays in the list, so find and openWith bring it back with its state.
    if (screen) screen->hide();
}

namespace {

bool isUserInput(QEvent::Type type) {
    switch (type) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
            return true;
        default:
            return false;
    }
}

}  // namespace

Screen* Navigator::screenBehind(QObject* receiver) const {
    QWidget* widget = qobject_cast<QWidget*>(receiver);
    // A shortcut's input is judged by the widget that owns it.
    if (auto* shortcut = qobject_cast<QShortcut*>(receiver)) widget = qobject_cast<QWidget*>(shortcut->parent());
    if (!widget) return nullptr;
    auto* screen = qobject_cast<Screen*>(widget->window());
    if (!screen || screen->isClosing()) return nullptr;
    const bool ours = std::any_of(m_screens.begin(), m_screens.end(), [screen](const auto& s) { return s == screen; });
    if (!ours) return nullptr;
    Screen* top = front();
    // Returns null for the front screen itself and when nothing is in front, so such input passes.
    return top && top != screen ? screen : nullptr;
}

bool Navigator::eventFilter(QObject* watched, QEvent* event) {
    const bool input = isUserInput(event->type());
    if (!input && event->type() != QEvent::WindowActivate) return false;
    if (!screenBehind(watched)) return false;
    // The window manager may have raised the screen behind; the front screen comes back on top.
    if (Screen* top = front()) QMetaObject::invokeMethod(top, &Screen::restore, Qt::QueuedConnection);
    // Input to a screen behind is swallowed; its WindowActivate is let through but still brings
    // the front screen back, queued so it runs after the window manager's own raise.
    return input;
}

void Navigator::forget(Screen* screen) {
    // Also drops null entries, which are screens already deleted.
    m_screens.erase(std::remove_if(m_screens.begin(), m_screens.end(),
                                   [screen](const QPointer<Screen>& s) { return !s || s.data() == screen; }),
                    m_screens.end());
}

}  // namespace hf
