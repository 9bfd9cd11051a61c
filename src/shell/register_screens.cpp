/*
 * Registers every screen by calling each subsystem's registration in turn; a repeated id keeps the
 * factory registered last.
 */
#include "shell/register_screens.h"

namespace hf {

void registerAllScreens(Navigator& navigator) {
    registerShellScreens(navigator);
    registerImportScreens(navigator);
    registerQueryScreens(navigator);
    registerScreeningScreens(navigator);
    registerChartScreens(navigator);
    registerLedgerScreens(navigator);
    registerBackupScreens(navigator);
}

}  // namespace hf
