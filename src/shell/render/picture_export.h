#pragma once

#include <QImage>
#include <filesystem>

#include "base/result.h"

namespace hf {

// Gives Qt a private runtime directory when the session has none (called before the
// application object is created).
void provideRuntimeDirectory();

// Makes sure a Qt GUI application object exists so pictures can be drawn with fonts; the
// command line has no display, so the offscreen platform is used unless one is set.
void ensureGuiApplication();

// Saves a picture as PNG, replacing the file atomically.
Status savePng(const QImage& image, const std::filesystem::path& path);

}  // namespace hf
