/*
 * Builds the fixed-size wait window 查找股票, whose one bold dark-red label shows the waiting notice.
 */
#include "query/search_notice_screen.h"

#include <QLabel>

#include "shell/fonts.h"
#include "shell/widgets.h"

namespace hf {

namespace {
constexpr std::uint32_t kFace = 0x00EEEEEE;
constexpr std::uint32_t kDarkRed = 0x000000C0;
}  // namespace

SearchNoticeScreen::SearchNoticeScreen(AppContext& context)
    : Screen(context, ScreenId::SearchNotice, QStringLiteral("查找股票"), 4800, 1500, kFace) {
    setObjectName(QStringLiteral("frmcxts"));
    // The label's box matches the 4800 by 1500 size given to Screen, so centring places the text
    // in the window's middle.
    auto* label = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("正在查找股票，请稍后。"), 0, 0, 4800, 1500,
                            screenFont(kSongTi, 14, true), kDarkRed);
    label->setAlignment(Qt::AlignCenter);
}

}  // namespace hf
