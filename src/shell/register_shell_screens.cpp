#include "shell/invest_menu_screen.h"
#include "shell/main_menu_screen.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"

namespace hf {

// Registers the two menu screens; each factory builds a new screen on the given context, which the
// navigator then owns.
void registerShellScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::MainMenu, [](AppContext& c) { return new MainMenuScreen(c); });
    navigator.registerScreen(ScreenId::InvestMenu, [](AppContext& c) { return new InvestMenuScreen(c); });
}

}  // namespace hf
