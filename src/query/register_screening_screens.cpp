#include "app/register_screens.h"

namespace hf {

void registerScreeningScreens(Navigator&) {}

}  // namespace hf
