#pragma once

#include <QObject>
#include <QPointer>
#include <any>
#include <concepts>
#include <filesystem>
#include <functional>
#include <map>
#include <vector>

namespace hf {

class Dialogs;
class Navigator;
class Screen;
class WriterLock;

enum class ScreenId {
    MainMenu,      // frmmain
    InvestMenu,    // frmtzgl
    DataAppend,    // frmwjapp
    Query,         // FRMSJCX
    Screening,     // frmtjxg
    SearchNotice,  // frmcxts
    Chart,         // frmfx
    Trades,        // frmjygl
    Cash,          // frmzjgl
    Analysis,      // frmtzfx
    FundChart,     // frmzjt
    FeeSettings,   // the account's commission settings
    Backup,        // backup and restore of the data directory
    Backtest,      // the backtest of the screening screen's formula
};

// What every screen gets: where the data lives, the dialogs and the navigator.
struct AppContext {
    std::filesystem::path appDir;
    Dialogs& dialogs;
    Navigator& navigator;
    // The desktop program's lock on AppDir; a restore moves it to the restored directory.
    WriterLock* writerLock = nullptr;
};

// The arguments of a screen that opens with some: a type that names its screen (kScreen).
template <class Request>
concept ScreenRequest = requires {
    { Request::kScreen } -> std::convertible_to<ScreenId>;
};

// Opens and closes screens: one screen at a time, every change closes the current screen and
// then opens the next. A screen may be hidden instead of closed and is then shown again, with
// its state, when it is opened next. When no screen is open or hidden, the run ends.
// Where a screen stays open behind another (the investment menu behind the fund chart), only
// the screen opened last takes input; a click or key meant for one behind brings the front
// screen back instead.
class Navigator final : public QObject {
    Q_OBJECT
public:
    using Factory = std::function<Screen*(AppContext&)>;

    Navigator(std::filesystem::path appDir, Dialogs& dialogs);
    ~Navigator() override;

    AppContext& context() { return m_context; }

    void registerScreen(ScreenId id, Factory factory);
    bool canOpen(ScreenId id) const;

    // Shows the screen: an open or hidden instance again, else a new one after its load handler.
    Screen* open(ScreenId id) { return openWith(id, {}); }
    // Opens the request's screen with it: a new screen takes it before its load handler, a hidden
    // one before it is shown again.
    template <ScreenRequest Request>
    Screen* open(Request request) {
        return openWith(Request::kScreen, std::any(std::move(request)));
    }
    // Runs the screen's close handler and discards it.
    void close(Screen* screen);
    // Closes from, then opens to.
    Screen* replace(Screen* from, ScreenId to) { return replaceWith(from, to, {}); }
    template <ScreenRequest Request>
    Screen* replace(Screen* from, Request request) {
        return replaceWith(from, Request::kScreen, std::any(std::move(request)));
    }
    // Hides the screen and keeps its state for the next open.
    void hide(Screen* screen);

    Screen* find(ScreenId id) const;
    std::vector<Screen*> openScreens() const;
    // The visible screen opened last: the one the user works in.
    Screen* front() const;

    // Closes every screen so that the program starts again (a new display scale takes effect).
    void requestRestart();
    bool restartRequested() const { return m_restart; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    // Every screen is closed: the program ends.
    void finished();

private:
    Screen* openWith(ScreenId id, const std::any& arguments);
    Screen* replaceWith(Screen* from, ScreenId to, const std::any& arguments);
    void forget(Screen* screen);
    Screen* screenBehind(QObject* receiver) const;

    AppContext m_context;
    std::map<ScreenId, Factory> m_factories;
    std::vector<QPointer<Screen>> m_screens;
    bool m_restart = false;
};

}  // namespace hf
