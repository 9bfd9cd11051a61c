#pragma once

#include <QString>
#include <QWidget>
#include <any>
#include <cstdint>

#include "shell/navigator.h"

namespace hf {

// A fixed-layout window of the program. Its size is given in twips; it has no system close,
// minimise or maximise box and closes only through its own exit control (Navigator::close).
// A window manager that minimises it anyway sees it restored at once: the screen on top is the
// only one the user can work in. Enter presses the focused button, as Space does.
class Screen : public QWidget {
    Q_OBJECT
public:
    Screen(AppContext& context, ScreenId id, const QString& caption, double widthTwips, double heightTwips,
           std::uint32_t backgroundBgr);

    ScreenId screenId() const { return m_id; }

    // Takes the arguments the screen is opened with (a ScreenRequest of its own), before the load
    // handler of a new screen and before a hidden one is shown again. Screens opened without
    // arguments never get here.
    virtual void receive(const std::any& arguments) { (void)arguments; }
    // Load handler: runs once, before the screen is first shown.
    virtual void load() {}
    // Runs each time the screen is shown by the navigator (the form's activation).
    virtual void activated() {}
    // Close handler: runs when the screen is closed through the navigator.
    virtual void closing() {}

    bool isClosing() const { return m_closing; }
    void markClosing() { m_closing = true; }
    void showCentred();
    // Back to the normal state from minimised, on top and active.
    void restore();

protected:
    AppContext& context() { return m_context; }
    Navigator& navigator() { return m_context.navigator; }
    Dialogs& dialogs() { return m_context.dialogs; }

    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    AppContext& m_context;
    ScreenId m_id;
    bool m_closing = false;
};

}  // namespace hf
