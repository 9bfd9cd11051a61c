#pragma once

#include <array>
#include <filesystem>
#include <optional>

#include "base/result.h"

namespace hf {

// The display scale: every screen, message box and dialog is drawn this many times its designed
// size. Layout stays in twips (twips.h gives logical pixels); the toolkit multiplies logical
// pixels by the scale (QT_SCALE_FACTOR, set before the application object is made).
inline constexpr std::array<double, 4> kDisplayScales = {1.0, 1.25, 1.5, 2.0};

// The remembered scale: $XDG_CONFIG_HOME/hefeng/display.conf, else ~/.config/hefeng/display.conf
// (layout in docs/display-settings.md).
std::filesystem::path displaySettingsPath();

// The scale a settings file names, or nothing when it is missing, unreadable or names a scale
// not offered.
std::optional<double> readDisplayScale(const std::filesystem::path& file);
// Replaces the settings file atomically.
Status writeDisplayScale(const std::filesystem::path& file, double scale);

// The scale for a screen whose usable area is width × height device pixels: the largest offered
// scale at which the chart screen, the largest screen, still fits with its frame.
double defaultDisplayScale(int width, int height);

// A scale given as text ("1.5"), when it is one of those offered.
std::optional<double> parseDisplayScale(const std::string& text);

}  // namespace hf
