#pragma once

#include <QString>

namespace hf {

class Navigator;

// Walks through every screen as a user would (pressing the screens' own buttons and keys,
// typing, pointing) and saves a picture of each, as the X server shows it, into outDir as
// <screen name>.png, and of the moments worth showing (the jump list, a zoomed year, the
// adjusted view, the watch list, an export) under names of their own; the run ends on the
// main menu's exit. Used by scripts/screenshots.sh to keep docs/screens/ current.
void startScreenshotTour(Navigator& navigator, const QString& outDir);

}  // namespace hf
