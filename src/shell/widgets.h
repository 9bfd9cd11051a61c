#pragma once

#include <QAbstractButton>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <cstdint>

#include "base/box.h"
#include "shell/render/palette.h"

namespace hf {

// A label whose one-line text, when wider than the label, is drawn in a smaller font down to
// two thirds of its size and beyond that cut with "…": a value never loses its end unseen.
class FittingLabel final : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
    // The font the text is drawn in now (the label's font when the text fits).
    QFont fittedFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A label placed in twips (a FittingLabel); a transparent background unless a colour is set on it.
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text, double x, double y, double w,
                  double h, const QFont& font, palette::Colour colourBgr);
QLabel* makeLabel(QWidget* parent, const QString& objectName, const QString& text, const Box& box, const QFont& font,
                  palette::Colour colourBgr);

// A push button placed in twips.
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, double x, double y,
                        double w, double h, const QFont& font);
QPushButton* makeButton(QWidget* parent, const QString& objectName, const QString& caption, const Box& box,
                        const QFont& font);

// Sets a button's face colour (&H00BBGGRR&).
void setButtonColour(QAbstractButton* button, palette::Colour bgr);

// A widget's background colour (&H00BBGGRR&).
void setBackground(QWidget* widget, palette::Colour bgr);

// A push button whose caption wraps at blanks, as on the main menu's tall narrow buttons
// ("盘 后 分 析" stands one character per line). text() keeps the caption unchanged.
class WrapButton final : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A straight line object of the form, from (x1, y1) to (x2, y2) in twips, horizontal or
// vertical, with a width in pixels.
class RuleLine final : public QWidget {
    Q_OBJECT
public:
    RuleLine(QWidget* parent, double x1, double y1, double x2, double y2, int widthPx, palette::Colour colourBgr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_colour;
};

}  // namespace hf
