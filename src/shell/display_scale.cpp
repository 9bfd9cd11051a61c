/*
 * Finds, reads and writes the remembered display scale and picks a default one for a screen.
 * readDisplayScale takes the first line starting with scale= and hands the rest to
 * parseDisplayScale, which accepts only an exact member of kDisplayScales. writeDisplayScale
 * writes a comment line and that key line. defaultDisplayScale compares the chart screen's pixel
 * size at each offered scale, plus frame room, with the usable area.
 */
#include "shell/display_scale.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <system_error>

#include "base/atomic_file.h"
#include "chart/render/chart_layout.h"
#include "shell/render/twips.h"
#include "store/text_file.h"

namespace hf {
namespace {

// The chart screen in pixels at scale 1, and room for a window frame.
constexpr double kChartWidth = chart_layout::kScreenWidth / twips::kTwipsPerPixel;
constexpr double kChartHeight = chart_layout::kScreenHeight / twips::kTwipsPerPixel;
// Added to both the scaled width and the scaled height before they are compared with the usable
// area.
constexpr double kFrameRoom = 40;

constexpr std::string_view kKey = "scale=";

}  // namespace

std::filesystem::path displaySettingsPath() {
    std::filesystem::path base;
    // An empty XDG_CONFIG_HOME or HOME counts as unset; with neither, the temporary directory is
    // used, and /tmp when that cannot be found.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::filesystem::path(home) / ".config";
    else {
        std::error_code ec;
        base = std::filesystem::temp_directory_path(ec);
        if (ec) base = "/tmp";
    }
    return base / "hefeng" / "display.conf";
}

std::optional<double> parseDisplayScale(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: from_chars skips no spaces, so " 1.5" and "1.5x" are both
    // refused.
    if (ec != std::errc() || ptr != end) return std::nullopt;
    for (double s : kDisplayScales)
        if (value == s) return s;
    return std::nullopt;
}

std::optional<double> readDisplayScale(const std::filesystem::path& file) {
    // A FIFO or device put there is refused unread (no wait for a writer), a huge file too.
    const auto text = readSmallTextFile(file, 64u << 10);
    if (!text || !*text) return std::nullopt;
    std::istringstream in(**text);
    std::string line;
    while (std::getline(in, line)) {
        // A trailing carriage return is dropped so Windows line ends still match; only the first
        // scale= line counts, even when its value is refused.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.starts_with(kKey)) return parseDisplayScale(line.substr(kKey.size()));
    }
    return std::nullopt;
}

Status writeDisplayScale(const std::filesystem::path& file, double scale) {
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    std::ostringstream text;
    text << "# 禾丰 display scale: 1, 1.25, 1.5 or 2\n" << kKey << scale << '\n';
    const std::string bytes = text.str();
    return writeFileAtomically(file, std::as_bytes(std::span(bytes.data(), bytes.size())));
}

double defaultDisplayScale(int width, int height) {
    double chosen = kDisplayScales.front();
    // Scales rise, so the last that fits wins; with a 800×600 chart, a 1920×1040 area fits 1.5
    // (1240×940) but not 2 (1640×1240 is too tall); when none fits, 1 stays.
    for (double s : kDisplayScales)
        if (kChartWidth * s + kFrameRoom <= width && kChartHeight * s + kFrameRoom <= height) chosen = s;
    return chosen;
}

}  // namespace hf
