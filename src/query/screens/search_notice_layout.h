#pragma once

// The wait window 查找股票 shown while a screening run works: its size and the one notice that
// fills it, in twips.

#include "base/box.h"

namespace hf::searchNoticeLayout {

using hf::Box;

inline constexpr int kWindowWidth = 4800;
inline constexpr int kWindowHeight = 1500;
inline constexpr const char* kWindowTitle = "查找股票";

inline constexpr Box kNotice{0, 0, kWindowWidth, kWindowHeight};  // Label1, the text centred
inline constexpr const char* kNoticeText = "正在查找股票，请稍后。";
inline constexpr double kNoticePoints = 14;  // bold

}  // namespace hf::searchNoticeLayout
