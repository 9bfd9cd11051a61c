#pragma once

#include <QString>
#include <vector>

namespace hf {

class Navigator;
struct TourStep;

// Walks through the screens as a user would (pressing the screens' own buttons and keys,
// typing, pointing), step by step as the tour's steps say (screenshot_tours.h), and saves
// pictures of them, as the X server shows them, into outDir as <name>.png; the full tour ends on
// the main menu's exit. A folder dialog on the way is answered with HEFENG_SCREENSHOT_FOLDER.
// Used by scripts/screenshots.sh to keep docs/screens/ current.
void startScreenshotTour(Navigator& navigator, const std::vector<TourStep>& steps, const QString& outDir);

}  // namespace hf
