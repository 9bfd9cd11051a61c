/*
 * Registers the backup screen with the navigator, which builds a new BackupScreen from the
 * AppContext on request.
 */
#include "app/register_screens.h"
#include "backup/backup_screen.h"
#include "shell/navigator.h"

namespace hf {

void registerBackupScreens(Navigator& navigator) {
    navigator.registerScreen(ScreenId::Backup, [](AppContext& c) { return new BackupScreen(c); });
}

}  // namespace hf
