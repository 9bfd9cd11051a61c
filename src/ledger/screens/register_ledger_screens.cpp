/*
 * Registers the five ledger screens (trades, cash, analysis, fund chart and fee settings) with the
 * navigator, each under its own ScreenId and paired with a factory that builds that screen.
 */
#include "ledger/screens/analysis_screen.h"
#include "ledger/screens/cash_screen.h"
#include "ledger/screens/fee_settings_screen.h"
#include "ledger/screens/fund_chart_screen.h"
#include "ledger/screens/trades_screen.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"

namespace hf {

// Each lambda returns a newly allocated screen built from the AppContext it is passed, so every
// call gives a fresh instance.
void registerLedgerScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Trades, [](AppContext& c) { return new TradesScreen(c); });
    navigator.registerScreen(ScreenId::Cash, [](AppContext& c) { return new CashScreen(c); });
    navigator.registerScreen(ScreenId::Analysis, [](AppContext& c) { return new AnalysisScreen(c); });
    navigator.registerScreen(ScreenId::FundChart, [](AppContext& c) { return new FundChartScreen(c); });
    navigator.registerScreen(ScreenId::FeeSettings, [](AppContext& c) { return new FeeSettingsScreen(c); });
}

}  // namespace hf
