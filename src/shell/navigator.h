#pragma once

#include <QObject>
#include <QPointer>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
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

// State shared between screens for the whole run; both start at 0.
struct RunState {
    std::uint8_t FromScreening = 0;    // 1 when the chart belongs to the screening side
    std::uint8_t ScreeningMarket = 0;  // market (1, 2 or 3) chosen for screening
    // A stock chosen in the jump list of another screen: the chart screen opens on it as a
    // one-stock view and clears it (market 0: none).
    std::uint8_t JumpMarket = 0;
    std::string JumpCode;
    // Where the chart returns when it was opened from a screen outside the query side (the
    // trade screen's jump list); cleared when the chart closes.
    std::optional<ScreenId> ChartReturn;
    // The title of the sort key of the list the query screen built last ("" without one), for
    // its export.
    std::string ListSortTitle;
    // The formula text the 回测 screen runs, from the screening screen's editor, and its
    // parameters at the values of the run ("N=9,1,100;M=3,1,30", as formula add --params).
    std::string BacktestFormula;
    std::string BacktestParameters;
};

// What every screen gets: where the data lives, the dialogs, the navigator and the run state.
struct AppContext {
    std::filesystem::path appDir;
    Dialogs& dialogs;
    Navigator& navigator;
    RunState state;
    // The desktop program's lock on AppDir; a restore moves it to the restored directory.
    WriterLock* writerLock = nullptr;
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
    Screen* open(ScreenId id);
    // Runs the screen's close handler and discards it.
    void close(Screen* screen);
    // Closes from, then opens to.
    Screen* replace(Screen* from, ScreenId to);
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
    void forget(Screen* screen);
    Screen* screenBehind(QObject* receiver) const;

    AppContext m_context;
    std::map<ScreenId, Factory> m_factories;
    std::vector<QPointer<Screen>> m_screens;
    bool m_restart = false;
};

}  // namespace hf
