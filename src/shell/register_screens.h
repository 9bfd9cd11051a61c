#pragma once

namespace hf {

class Navigator;

// Each subsystem registers the screens it owns with the navigator.
void registerShellScreens(Navigator& navigator);
void registerImportScreens(Navigator& navigator);
void registerQueryScreens(Navigator& navigator);
void registerScreeningScreens(Navigator& navigator);
void registerChartScreens(Navigator& navigator);
void registerLedgerScreens(Navigator& navigator);
void registerBackupScreens(Navigator& navigator);

void registerAllScreens(Navigator& navigator);

}  // namespace hf
