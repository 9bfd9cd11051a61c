/*
 * Builds the investment menu from its layout table: a centred heading, rule lines and one button
 * per table entry. Pressing a button replaces this menu with that entry's target screen, but only
 * when the navigator says the target can be opened; otherwise the press does nothing.
 */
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
namespace L = investMenuLayout;

}  // namespace

InvestMenuScreen::InvestMenuScreen(AppContext& context)
    : Screen(context, ScreenId::InvestMenu, QString::fromUtf8(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight,
             kPeach) {
    setObjectName(QStringLiteral("frmtzgl"));
    auto* heading = makeLabel(this, QStringLiteral("Label1"), QString::fromUtf8(L::kHeadingText), L::kHeading,
                              screenFont(kSongTi, L::kHeadingPoints, true), kDarkRed);
    heading->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);
    for (const int y : L::kRuleY) new RuleLine(this, L::kRuleLeft, y, L::kRuleRight, y, L::kRulePixels, kRed);

    for (const auto& entry : L::kButtons) {
        auto* button = makeButton(this, QString::fromLatin1(entry.name), QString::fromUtf8(entry.caption), entry.box,
                                  screenFont(kSongTi, entry.points, entry.bold));
        // The target is copied into the lambda, so each button keeps its own entry's screen after
        // the loop ends.
        connect(button, &QPushButton::clicked, this, [this, target = entry.target] { go(target); });
    }
}

void InvestMenuScreen::go(ScreenId target) {
    if (navigator().canOpen(target)) navigator().replace(this, target);
}

}  // namespace hf
