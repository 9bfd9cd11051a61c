/*
 * Registers the data append screen, building a new DataAppendScreen whenever the navigator asks
 * for it.
 */
#include "app/register_screens.h"
#include "import/data_append_screen.h"

namespace hf {

void registerImportScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::DataAppend, [](AppContext& c) { return new DataAppendScreen(c); });
}

}  // namespace hf
