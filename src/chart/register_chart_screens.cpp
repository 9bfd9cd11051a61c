/*
 * Lets the navigator build a new ChartScreen over the app context whenever ScreenId::Chart is
 * requested.
 */
#include "app/register_screens.h"
#include "chart/chart_screen.h"
#include "shell/navigator.h"

namespace hf {

void registerChartScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Chart, [](AppContext& c) { return new ChartScreen(c); });
}

}  // namespace hf
