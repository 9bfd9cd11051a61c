#include "app/register_screens.h"

namespace hf {

void registerLedgerScreens(Navigator&) {}

}  // namespace hf
