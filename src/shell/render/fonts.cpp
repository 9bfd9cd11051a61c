#include "shell/render/fonts.h"

#include <QStringList>

namespace hf {

void installFontSubstitutions() {
    QFont::insertSubstitutions(kKaiTi, {QStringLiteral("AR PL UKai CN"), QStringLiteral("Noto Serif CJK SC"),
                                        QStringLiteral("AR PL UMing CN")});
    // A Song face with a real bold weight, so bold captions stay bold at every scale; the
    // AR PL face has one weight only.
    QFont::insertSubstitutions(kSongTi, {QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN"),
                                         QStringLiteral("Noto Sans CJK SC")});
}

QFont screenFont(const QString& family, double points, bool bold) {
    QFont f(family);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

}  // namespace hf
