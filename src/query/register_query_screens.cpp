/*
 * Registers, under ScreenId::Query, a factory that makes a QueryScreen from the app context.
 */
#include "app/register_screens.h"
#include "query/query_screen.h"
#include "shell/navigator.h"

namespace hf {

void registerQueryScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Query, [](AppContext& c) { return new QueryScreen(c); });
}

}  // namespace hf
