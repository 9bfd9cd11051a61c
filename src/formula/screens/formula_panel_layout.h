#pragma once

// Where the controls of the formula panel (公式选股) stand, in twips from the panel's top left,
// with captions and font sizes. The screen that shows the panel places the panel itself.

#include "base/box.h"

namespace hf::formulaPanelLayout {

using hf::Box;

inline constexpr double kRowPoints = 9;      // captions, the list, the boxes, the table; buttons bold
inline constexpr double kEditorPoints = 11;  // the formula's text

// 选择公式：[list]  公式名称 [name]  [删除公式]
inline constexpr Box kListLabel{120, 45, 1000, 285};
inline constexpr const char* kListCaption = "选择公式：";
inline constexpr Box kList{1140, 30, 3600, 315};  // Combo25
inline constexpr Box kNameLabel{5040, 45, 900, 285};
inline constexpr const char* kNameCaption = "公式名称";
inline constexpr Box kName{5940, 30, 3000, 315};  // Text4
inline constexpr Box kDelete{10320, 0, 1320, 375};
inline constexpr const char* kDeleteName = "Command8";
inline constexpr const char* kDeleteCaption = "删除公式";

// The editor (Text5) and the parameters' table beside it (Grid3).
inline constexpr Box kEditor{120, 480, 7920, 3000};
inline constexpr Box kParameters{8160, 480, 3480, 3000};
inline constexpr int kParameterRowHeight = 300;
inline constexpr Box kError{120, 3540, 11520, 300};  // Label3: the text's error, its line and column

// 在最近 [days] 天内寻找条件成立（XG或最后一句）的日子            [回测]
inline constexpr Box kWindowBefore{120, 3975, 720, 285};
inline constexpr const char* kWindowBeforeCaption = "在最近";
inline constexpr Box kWindow{840, 3960, 600, 315};  // Text6
inline constexpr Box kWindowAfter{1480, 3975, 4000, 285};
inline constexpr const char* kWindowAfterCaption = "天内寻找条件成立（XG或最后一句）的日子";
inline constexpr Box kBacktest{10320, 3930, 1320, 375};
inline constexpr const char* kBacktestName = "Command9";
inline constexpr const char* kBacktestCaption = "回测";

}  // namespace hf::formulaPanelLayout
