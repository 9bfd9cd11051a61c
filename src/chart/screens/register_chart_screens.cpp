/*
 * Registers with the navigator a factory that builds a ChartScreen from the application context.
 */
#include "chart/screens/chart_screen.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"

namespace hf {

void registerChartScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Chart, [](AppContext& c) { return new ChartScreen(c); });
}

}  // namespace hf
