#include "query/screens/search_notice_screen.h"

#include <QLabel>

#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

}  // namespace

SearchNoticeScreen::SearchNoticeScreen(AppContext& context)
    : Screen(context, ScreenId::SearchNotice, QStringLiteral("查找股票"), 4800, 1500, kMenuGrey) {
    setObjectName(QStringLiteral("frmcxts"));
    auto* label = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("正在查找股票，请稍后。"), 0, 0, 4800, 1500,
                            screenFont(kSongTi, 14, true), kDarkRed);
    label->setAlignment(Qt::AlignCenter);
}

}  // namespace hf
