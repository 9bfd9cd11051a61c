/*
 * Registers with the navigator a factory that makes a QueryScreen for ScreenId::Query.
 */
#include "query/screens/query_screen.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"

namespace hf {

void registerQueryScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Query, [](AppContext& c) { return new QueryScreen(c); });
}

}  // namespace hf
