#pragma once

#include <QFont>
#include <QString>

namespace hf {

// The Chinese font families the screens name; mapped onto installed CJK fonts.
inline const QString kKaiTi = QStringLiteral("楷体_GB2312");
inline const QString kSongTi = QStringLiteral("宋体");

// Maps the named families onto the installed Debian CJK fonts: "楷体_GB2312" onto AR PL UKai,
// "宋体" onto Noto Serif CJK SC (regular and bold), with AR PL UMing behind it.
void installFontSubstitutions();

// A font of a named family at a point size (fractions allowed, e.g. 15.75).
QFont screenFont(const QString& family, double points, bool bold = false);

}  // namespace hf
