#include "app/register_screens.h"

namespace hf {

void registerQueryScreens(Navigator&) {}

}  // namespace hf
