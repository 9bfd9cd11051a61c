#include "app/register_screens.h"

namespace hf {

void registerChartScreens(Navigator&) {}

}  // namespace hf
