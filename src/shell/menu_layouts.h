#pragma once

#include "shell/navigator.h"

namespace hf {

// Where the two menus' large buttons stand, in twips, and where each leads. The screens build their
// buttons from these tables; the tests read the same tables.

struct MainMenuButton {
    const char* name;
    const char* caption;
    double x;
    ScreenId target;
    bool ends;  // ends the run instead of opening a screen
};
inline constexpr double kMainMenuButtonTop = 1800;
inline constexpr double kMainMenuButtonWidth = 615;
inline constexpr double kMainMenuButtonHeight = 2775;
inline constexpr MainMenuButton kMainMenuButtons[] = {
    {"Command1", "盘 后 分 析", 1080, ScreenId::Query, false},
    {"Command2", "数 据 追 加", 3240, ScreenId::DataAppend, false},
    {"Command5", "投 资 管 理", 5340, ScreenId::InvestMenu, false},
    {"Command6", "备 份 恢 复", 7440, ScreenId::Backup, false},
    {"Command4", "退 出 系 统", 9600, ScreenId::MainMenu, true},
};

struct InvestMenuButton {
    const char* name;
    const char* caption;
    double y;
    double points;
    ScreenId target;
};
// The two red rules, under the heading and above the bottom edge.
inline constexpr double kInvestMenuRuleLeft = 120;
inline constexpr double kInvestMenuRuleRight = 8490;
inline constexpr double kInvestMenuRuleY[] = {600, 4680};
inline constexpr double kInvestMenuButtonLeft = 2900;
inline constexpr double kInvestMenuButtonWidth = 3000;
inline constexpr double kInvestMenuButtonHeight = 615;
inline constexpr InvestMenuButton kInvestMenuButtons[] = {
    {"Command1", "股票交易记录", 840, 15.75, ScreenId::Trades},
    {"Command2", "资金存取记录", 1800, 15.75, ScreenId::Cash},
    {"Command3", "股票分析管理", 2880, 15.75, ScreenId::Analysis},
    {"Command4", "退  出", 3840, 12, ScreenId::MainMenu},
};

}  // namespace hf
