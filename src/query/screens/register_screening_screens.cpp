/*
 * Registers with the navigator the factories for the screening, search-notice and backtest
 * screens; each factory takes the app context and returns a new screen of its kind.
 */
#include "backtest/screens/backtest_screen.h"
#include "query/screens/screening_screen.h"
#include "query/screens/search_notice_screen.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"

namespace hf {

void registerScreeningScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Screening, [](AppContext& c) { return new ScreeningScreen(c); });
    navigator.registerScreen(ScreenId::SearchNotice, [](AppContext& c) { return new SearchNoticeScreen(c); });
    navigator.registerScreen(ScreenId::Backtest, [](AppContext& c) { return new BacktestScreen(c); });
}

}  // namespace hf
