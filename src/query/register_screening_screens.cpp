/*
 * Registers the screening, search-notice and backtest screens with the navigator. Each screen gets
 * its own ScreenId, and each factory builds the screen with new from the app context it is given.
 */
#include "app/register_screens.h"
#include "formula/backtest_screen.h"
#include "query/screening_screen.h"
#include "query/search_notice_screen.h"
#include "shell/navigator.h"

namespace hf {

void registerScreeningScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Screening, [](AppContext& c) { return new ScreeningScreen(c); });
    navigator.registerScreen(ScreenId::SearchNotice, [](AppContext& c) { return new SearchNoticeScreen(c); });
    navigator.registerScreen(ScreenId::Backtest, [](AppContext& c) { return new BacktestScreen(c); });
}

}  // namespace hf
