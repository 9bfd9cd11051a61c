#pragma once

#include <QColor>
#include <cstdint>

namespace hf {

// A colour written as &H00BBGGRR& (blue in the high byte, red in the low byte).
inline QColor bgrColor(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// A colour a formula asks for by its attributes (0xRRGGBB): the formula's own choice, drawn as
// written rather than mapped onto the palette.
inline QColor formulaColour(std::uint32_t rgb) {
    return QColor(static_cast<int>((rgb >> 16) & 0xFF), static_cast<int>((rgb >> 8) & 0xFF),
                  static_cast<int>(rgb & 0xFF));
}

// Every colour the screens and pictures use, named once. A `Colour` passes both where a
// &H00BBGGRR& number is taken (layout helpers, screen backgrounds) and where a QColor is.
namespace palette {

struct Colour {
    std::uint32_t bgr;
    constexpr operator std::uint32_t() const { return bgr; }
    operator QColor() const { return bgrColor(bgr); }
};

inline constexpr Colour kBlack{0x00000000};
inline constexpr Colour kWhite{0x00FFFFFF};
inline constexpr Colour kRed{0x000000FF};
inline constexpr Colour kDarkRed{0x000000C0};        // (192, 0, 0): headings and rules
inline constexpr Colour kBlue{0x00FF0000};           // (0, 0, 255)
inline constexpr Colour kDarkBlue{0x00C00000};       // (0, 0, 192)
inline constexpr Colour kNavy{0x00800000};           // (0, 0, 128): notices and footnotes
inline constexpr Colour kMidnight{0x00400000};       // (0, 0, 64): the chart area
inline constexpr Colour kArrowNavy{0x00802020};      // (32, 32, 128): arrows of the picture buttons
inline constexpr Colour kYellow{0x0000FFFF};         // (255, 255, 0)
inline constexpr Colour kGold{0x000090C8};           // (200, 144, 0): stock value on the light grey fund chart
inline constexpr Colour kGreen{0x00008000};          // (0, 128, 0): losses in the ledger
inline constexpr Colour kLime{0x0000FF00};           // (0, 255, 0): the MA60 line of the chart
inline constexpr Colour kCyan{0x00FFFF00};           // (0, 255, 255)
inline constexpr Colour kDarkCyan{0x00C0C000};       // (0, 192, 192): chart area borders
inline constexpr Colour kMagenta{0x00FF00FF};        // (255, 0, 255)
inline constexpr Colour kOrange{0x000080FF};         // (255, 128, 0): a suspected ex-rights day on the chart
inline constexpr Colour kMenuGrey{0x00EEEEEE};       // (238, 238, 238): main menu and screening faces
inline constexpr Colour kLightGrey{0x00E0E0E0};      // (224, 224, 224): fund chart, picture buttons
inline constexpr Colour kButtonBorder{0x00D8D8D8};   // (216, 216, 216): raised button edges
inline constexpr Colour kDisabledGrey{0x00A0A0A0};   // (160, 160, 160): captions of disabled buttons
inline constexpr Colour kSilver{0x00C0C0C0};         // (192, 192, 192): grid captions and navigators
inline constexpr Colour kGrey{0x00808080};           // (128, 128, 128): thin rules and frame edges
inline constexpr Colour kPeach{0x00C0E0FF};          // (255, 224, 192): menu buttons and backgrounds
inline constexpr Colour kChartPeach{0x00C0E0FA};     // (250, 224, 192): the chart screen
inline constexpr Colour kPink{0x00C0C0FF};           // (255, 192, 192): the chart's exit box
inline constexpr Colour kCream{0x00C0FFFF};          // (255, 255, 192): trade and cash records
inline constexpr Colour kToolTipYellow{0x00E1FFFF};  // (255, 255, 225): the system's tool tip background

}  // namespace palette
}  // namespace hf
