/*
 * Builds the wait window 查找股票 as a grey screen whose one bold, dark-red label fills the whole
 * window from the layout constants and carries the waiting notice.
 */
#include "query/screens/search_notice_screen.h"

#include <QLabel>

#include "query/screens/search_notice_layout.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;
namespace L = searchNoticeLayout;

}  // namespace

SearchNoticeScreen::SearchNoticeScreen(AppContext& context)
    : Screen(context, ScreenId::SearchNotice, QString::fromUtf8(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight,
             kMenuGrey) {
    setObjectName(QStringLiteral("frmcxts"));
    auto* label = makeLabel(this, QStringLiteral("Label1"), QString::fromUtf8(L::kNoticeText), L::kNotice,
                            screenFont(kSongTi, L::kNoticePoints, true), kDarkRed);
    // Centring both ways keeps the text in the middle of the full-window label.
    label->setAlignment(Qt::AlignCenter);
}

}  // namespace hf
