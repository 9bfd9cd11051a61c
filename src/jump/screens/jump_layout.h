#pragma once

// How the jump list is laid out inside its frame, in twips, with its font in points. Where the
// frame stands is the table of the screen that holds it.

namespace hf::jumpLayout {

inline constexpr int kMargin = 30;   // between the frame and its input and list
inline constexpr int kSpacing = 30;  // between its own input and the list
inline constexpr double kPoints = 12;

}  // namespace hf::jumpLayout
