#include "shell/invest_menu_screen.h"

#include <QLabel>
#include <QPushButton>

#include "shell/menu_layouts.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

}  // namespace

InvestMenuScreen::InvestMenuScreen(AppContext& context)
    : Screen(context, ScreenId::InvestMenu, QStringLiteral("投资管理"), 8610, 5190, kPeach) {
    setObjectName(QStringLiteral("frmtzgl"));
    auto* heading = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("证券投资管理"), 0, 60, 8610, 495,
                              screenFont(kSongTi, 21.75, true), kDarkRed);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    for (const double y : kInvestMenuRuleY)
        new RuleLine(this, kInvestMenuRuleLeft, y, kInvestMenuRuleRight, y, 2, kRed);

    for (const auto& entry : kInvestMenuButtons) {
        auto* button = makeButton(this, QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption),
                                  kInvestMenuButtonLeft, entry.y, kInvestMenuButtonWidth, kInvestMenuButtonHeight,
                                  screenFont(kSongTi, entry.points, true));
        connect(button, &QPushButton::clicked, this, [this, target = entry.target] { go(target); });
    }
    // The ledger's fee settings, beside the way out.
    auto* fees = makeButton(this, QStringLiteral("Command5"), QStringLiteral("费用设置"), 6300, 3900, 1800, 495,
                            screenFont(kSongTi, 12));
    connect(fees, &QPushButton::clicked, this, [this] { go(ScreenId::FeeSettings); });
}

void InvestMenuScreen::go(ScreenId target) {
    if (navigator().canOpen(target)) navigator().replace(this, target);
}

}  // namespace hf
