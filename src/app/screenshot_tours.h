#pragma once

#include <Qt>
#include <string_view>
#include <vector>

namespace hf {

// One step of a screenshot tour: what the user does next, or which picture is taken.
struct TourStep {
    enum Kind {
        Capture,           // the front screen's window, as <name>.png
        CaptureDisplay,    // the whole display (a dialog over a screen), as <name>.png
        CaptureArea,       // the front screen's part of the display with an open popup, as <name>.png
        CaptureWhenShown,  // the window called name, as <name>.png, once it is shown and while it stands
        Click,             // the front screen's button called name
        Trigger,           // the front screen's menu item (action) called name, as a click on it would
        Key,               // key pressed times on the focused widget
        Type,              // the latin text in name typed, one key at a time
        Hover,             // the pointer over the named child widget, at (x, y) per mille of its size
        Fill,              // the named text box given the UTF-8 text (as an input method would enter it)
        Popup,             // the named combo box's list opened
        Choose,            // the named combo box's item `times` chosen, as a click in its list would
    } kind;
    const char* name = nullptr;
    const char* text = nullptr;
    int key = 0;
    int times = 1;
    int x = 0, y = 0;

    bool takesPicture() const {
        return kind == Capture || kind == CaptureDisplay || kind == CaptureArea || kind == CaptureWhenShown;
    }
};

namespace tour {

constexpr TourStep capture(const char* name) { return {TourStep::Capture, name}; }
constexpr TourStep captureDisplay(const char* name) { return {TourStep::CaptureDisplay, name}; }
constexpr TourStep captureArea(const char* name) { return {TourStep::CaptureArea, name}; }
constexpr TourStep captureWhenShown(const char* window) { return {TourStep::CaptureWhenShown, window}; }
constexpr TourStep click(const char* button) { return {TourStep::Click, button}; }
constexpr TourStep trigger(const char* action) { return {TourStep::Trigger, action}; }
constexpr TourStep key(int k, int times = 1) { return {TourStep::Key, nullptr, nullptr, k, times}; }
constexpr TourStep type(const char* text) { return {TourStep::Type, text}; }
constexpr TourStep hover(const char* child, int x, int y) { return {TourStep::Hover, child, nullptr, 0, 1, x, y}; }
constexpr TourStep fill(const char* box, const char* text) { return {TourStep::Fill, box, text}; }
constexpr TourStep popup(const char* combo) { return {TourStep::Popup, combo}; }
constexpr TourStep choose(const char* combo, int item) { return {TourStep::Choose, combo, nullptr, 0, item}; }

// Main menu → data append (导入日线's menu opened) → back;
// query → chart → back → screening (two formulas saved and the formula list opened; both modes,
// a formula's backtest) → back → main menu; investment menu → trades, cash, analysis → fund chart
// → back; backup; then the evening of a chart user: "gzmt" typed on the query screen, its chart
// walked with the arrow keys, zoomed out to a year with MACD below, 隆基绿能 found by its initials
// and flipped to the adjusted view across its 10转4, added to the watch list, the watch list opened
// (with KDJ and BOLL), 卓胜微's day cursor on a suspected ex-rights day, then formulas of the book
// drawn in the lower pane and over the candles; the list exported; the trade screen's code box
// finding a stock by its initials; a folder of daily bars chosen on the data append screen; a
// screening run, its search notice while it works; exit.
inline const std::vector<TourStep> kFull = {
    capture("frmmain"),
    click("Command2"),
    capture("frmwjapp"),
    // 导入日线's menu: a folder, a file, and a name list to take the names from.
    click("Command4"),
    captureArea("frmwjapp-daily-bars-menu"),
    key(Qt::Key_Escape),
    click("Command3"),
    click("Command1"),
    capture("FRMSJCX"),
    click("Command4"),
    capture("frmfx"),
    key(Qt::Key_Escape),
    click("Command1"),
    capture("frmtjxg"),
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
    capture("frmtzgl"),
    click("Command1"),
    capture("frmjygl"),
    click("Command5"),
    click("Command2"),
    capture("frmzjgl"),
    click("Command5"),
    click("Command3"),
    capture("frmtzfx"),
    click("Command2"),
    capture("frmzjt"),
    click("Command1"),
    click("Command4"),
    click("Command4"),
    click("Command6"),
    capture("frmbackup"),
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
    // 导入日线's folder item: the sample's folder chosen, the daily bars found listed. Late in the
    // tour, as the folder dialog leaves the file dialogs after it a history to go back in.
    click("Command2"),
    trigger("ActionDailyBarsFolder"),
    capture("frmwjapp-daily-bars"),
    click("Command3"),
    // A screening run over Shanghai, its search notice pictured while the run works; Esc leaves
    // the chart of its hits (on the screening screen, shown again when nothing is found, it does
    // nothing), then back through the query screen to the main menu.
    click("Command1"),
    click("Command1"),
    click("Check1"),
    captureWhenShown("frmcxts"),
    click("Command5"),
    key(Qt::Key_Escape),
    click("Command6"),
    click("Command3"),
    click("Command4"),
};

// The main menu of a first start, on a data directory without stocks; exit.
inline const std::vector<TourStep> kFirstStart = {
    capture("frmmain-first-start"),
    click("Command4"),
};

struct Named {
    std::string_view name;
    const std::vector<TourStep>& steps;
};

// The tours by the names HEFENG_SCREENSHOT_TOUR takes; the first is the one run without it.
inline const Named kTours[] = {{"full", kFull}, {"first-start", kFirstStart}};

// The steps of the tour called name (the first tour for an empty name), or null.
inline const std::vector<TourStep>* named(std::string_view name) {
    if (name.empty()) return &kTours[0].steps;
    for (const Named& t : kTours)
        if (t.name == name) return &t.steps;
    return nullptr;
}

}  // namespace tour
}  // namespace hf
