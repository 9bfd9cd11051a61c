/*
 * Builds the screens' labels, buttons and rules from twips geometry and palette colours, and
 * paints them. A FittingLabel shrinks or elides one-line plain text to its width through
 * fitOneLine at paint time, and otherwise paints as a plain QLabel. WrapButton draws the button
 * face without text and then draws its caption word-wrapped. RuleLine is a filled widget one rule
 * thick that ignores the mouse.
 */
#include "shell/widgets.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "shell/render/palette.h"
#include "shell/render/text_fit.h"
#include "shell/render/twips.h"

namespace hf {

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text, double x, double y, double w,
                  double h, const QFont& font, palette::Colour colourBgr) {
    auto* label = new FittingLabel(text, parent);
    label->setObjectName(objectName);
    // Each coordinate is rounded to pixels on its own at 15 twips each: {480, 4860, 7740, 300}
    // becomes x 32, y 324, width 516, height 20.
    label->setGeometry(twips::rect(x, y, w, h));
    label->setFont(font);
    QPalette pal = label->palette();
    // Only the text colour is set; the background stays as the parent's.
    pal.setColor(QPalette::WindowText, bgrColor(colourBgr));
    label->setPalette(pal);
    return label;
}

QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text, const Box& box, const QFont& font,
                  palette::Colour colourBgr) {
    return makeLabel(parent, objectName, text, box.x, box.y, box.width, box.height, font, colourBgr);
}

namespace {

bool isOneLinePlainText(const QLabel& label) {
    // fitOneLine measures a single line, so wrapping, rich text, text with line breaks and
    // pictures are left to QLabel; mightBeRichText covers labels left at the automatic format.
    return !label.wordWrap() && label.textFormat() != Qt::RichText && !Qt::mightBeRichText(label.text()) &&
           !label.text().contains(QLatin1Char('\n')) && label.pixmap().isNull();
}

}  // namespace

QFont FittingLabel::fittedFont() const {
    if (!isOneLinePlainText(*this)) return font();
    // Gives the font that paintEvent would draw with, measured against the same width: the
    // contents minus the margin on both sides.
    return fitOneLine(font(), text(), contentsRect().width() - 2 * margin()).font;
}

void FittingLabel::paintEvent(QPaintEvent* event) {
    if (!isOneLinePlainText(*this)) {
        QLabel::paintEvent(event);
        return;
    }
    const QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const FittedText fitted = fitOneLine(font(), text(), room.width());
    // When nothing had to shrink or shorten, QLabel paints as usual.
    if (fitted.font == font() && fitted.text == text()) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter p(this);
    p.setFont(fitted.font);
    // Drawn by the style with the label's alignment, mirrored in a right-to-left layout, and with
    // the disabled look when the label is disabled.
    style()->drawItemText(&p, room, QStyle::visualAlignment(layoutDirection(), alignment()), palette(), isEnabled(),
                          fitted.text, foregroundRole());
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, double x, double y,
                        double w, double h, const QFont& font) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(objectName);
    button->setGeometry(twips::rect(x, y, w, h));
    button->setFont(font);
    return button;
}

QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, const Box& box,
                        const QFont& font) {
    return makeButton(parent, objectName, caption, box.x, box.y, box.width, box.height, font);
}

void setButtonColour(QAbstractButton* button, palette::Colour bgr) {
    // A solid face in the given colour, raised when up and sunken when pressed.
    const QString face = bgrColor(bgr).name();
    // The selectors name QPushButton only, so another kind of QAbstractButton gets just the
    // palette colour below.
    button->setStyleSheet(
        QStringLiteral("QPushButton { background-color: %1; border: 2px outset %2; }"
                       "QPushButton:pressed { border-style: inset; }"
                       "QPushButton:disabled { color: %3; }")
            .arg(face, bgrColor(palette::kButtonBorder).name(), bgrColor(palette::kDisabledGrey).name()));
    QPalette pal = button->palette();
    // The palette's Button role carries the same colour, for drawing that reads the palette rather
    // than the style sheet.
    pal.setColor(QPalette::Button, bgrColor(bgr));
    button->setPalette(pal);
}

void setBackground(QWidget* widget, palette::Colour bgr) {
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, bgrColor(bgr));
    widget->setPalette(pal);
    widget->setAutoFillBackground(true);
}

void WrapButton::paintEvent(QPaintEvent*) {
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // With the text cleared, the style draws only the frame and face; the caption is then drawn 2
    // pixels inside, centred and wrapped at word boundaries, so a spaced caption in a narrow
    // button breaks at its spaces.
    option.text.clear();
    painter.drawControl(QStyle::CE_PushButton, option);
    painter.setFont(font());
    painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    painter.drawText(rect().adjusted(2, 2, -2, -2), Qt::AlignCenter | Qt::TextWordWrap, text());
}

RuleLine::RuleLine(QWidget* parent, double x1, double y1, double x2, double y2, int widthPx, palette::Colour colourBgr)
    : QWidget(parent), m_colour(bgrColor(colourBgr)) {
    const QPoint a = twips::point(x1, y1);
    const QPoint b = twips::point(x2, y2);
    const int half = widthPx / 2;
    // Horizontal only when both ends round to the same pixel row; anything else is drawn
    // vertically at the first end's x. The rule is centred on the line with an integer half: width
    // 3 at y 840 (pixel 56) covers rows 55 to 57. The +1 keeps both end pixels: x 120 to 11280
    // gives pixels 8 to 752, 745 wide.
    if (a.y() == b.y())
        setGeometry(std::min(a.x(), b.x()), a.y() - half, std::abs(b.x() - a.x()) + 1, widthPx);
    else
        setGeometry(a.x() - half, std::min(a.y(), b.y()), widthPx, std::abs(b.y() - a.y()) + 1);
    // Clicks pass through the rule to whatever lies under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void RuleLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), m_colour);
}

}  // namespace hf
