#pragma once

// Where everything of the data append screen (frmwjapp) stands, in twips of its window or of the
// frame that holds it, with captions and fonts in points.

#include "base/box.h"

namespace hf::dataAppendLayout {

inline constexpr int kWindowWidth = 10170;
inline constexpr int kWindowHeight = 4920;
inline constexpr const char* kWindowTitle = "《禾丰》盘后数据补加模块";

inline constexpr Box kHeading{2400, 0, 6300, 600};  // Label1
inline constexpr const char* kHeadingText = "《禾丰》盘后分析数据补加";
inline constexpr double kHeadingPoints = 24;

// Two dark red rules across the window: above the file frame and under it.
inline constexpr int kRuleY[] = {600, 1680};
inline constexpr int kRulePixels = 2;

inline constexpr double kPoints = 10.5;  // captions, the file name, the grid and the buttons below it

// Frame1, the file frame on a light yellow ground; what stands in it in twips of the frame.
inline constexpr Box kFileFrame{0, 600, 10095, 975};
inline constexpr Box kPathCaption{240, 120, 2400, 300};  // Label2
inline constexpr const char* kPathCaptionText = " 禾丰数据文件名称:";
inline constexpr Box kPath{480, 480, 5775, 375};        // Text1
inline constexpr Box kBrowse{6360, 360, 1575, 495};     // Command1
inline constexpr Box kDailyBars{8040, 360, 1575, 495};  // Command4, with its menu
inline constexpr double kFileButtonPoints = 12;

// Frame2, the grid of the preview or of what was found, on white in a grey border with its
// title over the border; the cells in twips of the frame.
inline constexpr Box kGridFrame{600, 1800, 8415, 2295};
inline constexpr const char* kGridFrameTitle = "数据对照";
inline constexpr int kGridTitleLeft = 90;  // the title's offsets from the frame's corner
inline constexpr int kGridTitleTop = -15;
inline constexpr int kGridBorderPixels = 1;
inline constexpr int kGridColumns = 6;
inline constexpr int kGridRows = 4;  // the headings, then three records
inline constexpr int kCellX[kGridColumns] = {840, 2040, 3240, 4440, 5640, 6960};
inline constexpr int kCellY[kGridRows] = {480, 840, 1200, 1560};
inline constexpr int kCellWidth = 1200;
inline constexpr int kCellHeight = 300;
constexpr Box cellBox(int row, int column) { return {kCellX[column], kCellY[row], kCellWidth, kCellHeight}; }

// The bottom row: the progress bar at the left (only while an append runs), then the two
// buttons; under it the summary of the last check or append.
inline constexpr Box kProgress{600, 4200, 2640, 375};  // ProgressAppend
inline constexpr Box kConfirm{3360, 4200, 1575, 375};  // Command2
inline constexpr Box kExit{6960, 4200, 1575, 375};     // Command3
inline constexpr Box kSummary{120, 4620, 9930, 285};   // LabelSummary
inline constexpr double kSummaryPoints = 9;

}  // namespace hf::dataAppendLayout
