#include "app/register_screens.h"

namespace hf {

void registerImportScreens(Navigator&) {}

}  // namespace hf
