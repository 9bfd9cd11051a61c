#pragma once

#include <QFont>
#include <QString>

namespace hf {

// A one-line text fitted into a width of room pixels, as the screens' labels and the pictures
// of the screens draw it: while too wide the font shrinks in steps of 8 %, down to two thirds of
// its size; what still does not fit ends in "…".
struct FittedText {
    QFont font;
    QString text;
};
FittedText fitOneLine(const QFont& font, const QString& text, double room);

}  // namespace hf
