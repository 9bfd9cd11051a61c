#pragma once

// Where everything of the backup screen (frmbackup) stands, in twips of its window, with captions
// and fonts in points.

#include "base/box.h"

namespace hf::backupLayout {

inline constexpr int kWindowWidth = 7200;
inline constexpr int kWindowHeight = 4800;
inline constexpr const char* kWindowTitle = "数据备份与恢复";

inline constexpr Box kHeading{0, 60, 7200, 495};  // Label1, centred, the window title again
inline constexpr double kHeadingPoints = 21.75;

// Two red rules, under the heading and above the bottom edge.
inline constexpr int kRuleLeft = 120;
inline constexpr int kRuleRight = 7080;
inline constexpr int kRuleY[] = {600, 4320};
inline constexpr int kRulePixels = 2;

inline constexpr Box kDirectory{360, 720, 6480, 600};  // Label2: the data directory, wrapped
inline constexpr double kDirectoryPoints = 10.5;

// The three large buttons one under the other.
struct Button {
    const char* name;
    const char* caption;
    Box box;
    double points;
};
inline constexpr Button kButtons[] = {
    {"Command1", "备份数据", {2100, 1440, 3000, 615}, 15.75},
    {"Command2", "从备份恢复", {2100, 2400, 3000, 615}, 15.75},
    {"Command3", "退  出", {2100, 3360, 3000, 615}, 12},
};

}  // namespace hf::backupLayout
