#pragma once

#include "base/box.h"
#include "shell/navigator.h"

namespace hf {

// Where everything of the two menus stands, in twips of their windows, with captions and fonts
// in points, and where each large button leads. The screens build themselves from these tables;
// the tests read the same tables.

namespace mainMenuLayout {

inline constexpr int kWindowWidth = 11400;
inline constexpr int kWindowHeight = 6585;
inline constexpr const char* kWindowTitle = "《禾丰》股市盘后技术分析系统";

// The title in red over its white shadow, which stands a little right of it and higher.
inline constexpr Box kTitleShadow{510, 110, 10800, 735};  // LabelShadow
inline constexpr Box kTitle{480, 120, 10800, 735};        // LabelTitle
inline constexpr double kTitlePoints = 36;
inline constexpr Box kVersion{10800, 480, 600, 255};  // LabelVersion
inline constexpr double kVersionPoints = 9;

// Two black rules across the window, under the title and above the notice.
inline constexpr int kRuleLeft = 120;
inline constexpr int kRuleRight = 11280;
inline constexpr int kRuleY[] = {840, 6000};
inline constexpr int kRulePixels = 3;

// The five large buttons side by side, each caption one character per line.
struct Button {
    const char* name;
    const char* caption;
    Box box;
    ScreenId target;
    bool ends;  // ends the run instead of opening a screen
};
inline constexpr double kButtonPoints = 18;
inline constexpr Button kButtons[] = {
    {"Command1", "盘 后 分 析", {1080, 1800, 615, 2775}, ScreenId::Query, false},
    {"Command2", "数 据 追 加", {3240, 1800, 615, 2775}, ScreenId::DataAppend, false},
    {"Command5", "投 资 管 理", {5340, 1800, 615, 2775}, ScreenId::InvestMenu, false},
    {"Command6", "备 份 恢 复", {7440, 1800, 615, 2775}, ScreenId::Backup, false},
    {"Command4", "退 出 系 统", {9600, 1800, 615, 2775}, ScreenId::MainMenu, true},
};

// The smaller words: the first-start line and the demo button under the buttons, the notice and
// the display scale choice under the lower rule.
inline constexpr double kSmallPoints = 10.5;
inline constexpr Box kFirstStart{480, 4860, 7740, 300};  // LabelFirstStart
inline constexpr const char* kFirstStartText = "尚无行情数据：点「数 据 追 加」，用「导入日线」导入交易软件的日线或CSV";
inline constexpr Box kDemo{8340, 4800, 2700, 420};  // CommandDemo
inline constexpr const char* kDemoCaption = "载入演示行情（模拟数据）";
inline constexpr Box kNotice{480, 6120, 7900, 300};  // LabelNotice
inline constexpr const char* kNoticeText = "本系统仅供盘后技术分析参考，所用数据以交易所公布为准，不构成任何投资建议。";
inline constexpr Box kScaleCaption{8520, 6120, 960, 300};  // LabelScale
inline constexpr const char* kScaleCaptionText = "显示比例";
inline constexpr Box kScale{9480, 6090, 1320, 360};  // ComboScale

}  // namespace mainMenuLayout

namespace investMenuLayout {

inline constexpr int kWindowWidth = 8610;
inline constexpr int kWindowHeight = 5190;
inline constexpr const char* kWindowTitle = "投资管理";

inline constexpr Box kHeading{0, 60, 8610, 495};  // Label1, centred
inline constexpr const char* kHeadingText = "证券投资管理";
inline constexpr double kHeadingPoints = 21.75;

// The two red rules, under the heading and above the bottom edge.
inline constexpr int kRuleLeft = 120;
inline constexpr int kRuleRight = 8490;
inline constexpr int kRuleY[] = {600, 4680};
inline constexpr int kRulePixels = 2;

// The four large buttons one under the other, then the ledger's fee settings beside the way out.
struct Button {
    const char* name;
    const char* caption;
    Box box;
    double points;
    bool bold;
    ScreenId target;
};
inline constexpr Button kButtons[] = {
    {"Command1", "股票交易记录", {2900, 840, 3000, 615}, 15.75, true, ScreenId::Trades},
    {"Command2", "资金存取记录", {2900, 1800, 3000, 615}, 15.75, true, ScreenId::Cash},
    {"Command3", "股票分析管理", {2900, 2880, 3000, 615}, 15.75, true, ScreenId::Analysis},
    {"Command4", "退  出", {2900, 3840, 3000, 615}, 12, true, ScreenId::MainMenu},
    {"Command5", "费用设置", {6300, 3900, 1800, 495}, 12, false, ScreenId::FeeSettings},
};

}  // namespace investMenuLayout

}  // namespace hf
