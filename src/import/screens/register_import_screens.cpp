/*
 * Registers the data-append screen with the navigator, which builds it from the application
 * context on demand.
 */
#include "import/screens/data_append_screen.h"
#include "shell/register_screens.h"

namespace hf {

void registerImportScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::DataAppend, [](AppContext& c) { return new DataAppendScreen(c); });
}

}  // namespace hf
