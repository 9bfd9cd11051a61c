/*
 * Registers the backup screen with the navigator, which builds a new BackupScreen from the
 * AppContext on request.
 */
#include "backup/screens/backup_screen.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"

namespace hf {

void registerBackupScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Backup, [](AppContext& c) { return new BackupScreen(c); });
}

}  // namespace hf
