/*
 * Registers fallback families for the kKaiTi and kSongTi names, tried in the listed order when a
 * name is missing, and builds screen fonts from a family, a fractional point size and a weight.
 */
#include "shell/fonts.h"

#include <QStringList>

namespace hf {

void installFontSubstitutions() {
    QFont::insertSubstitutions(kKaiTi, {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC"),
                                        QStringLiteral("AR PL UMing CN")});
    QFont::insertSubstitutions(kSongTi, {QStringLiteral("AR PL UMing CN"), QStringLiteral("Noto Serif CJK SC"),
                                         QStringLiteral("Noto Sans CJK SC")});
}

QFont screenFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace hf
