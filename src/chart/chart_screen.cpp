/*
 * Shows the chart screen. ChartView keeps the chart area rendered as an image and paints a day
 * cursor over it by inverting one column. ChartScreen builds the title, name, day panel, chart
 * view, picture buttons, code box and exit label, and hands every navigation step to ChartSession.
 * After each step, refresh shows any error, then updates the name, the day panel and the chart.
 * Key presses are filtered on the screen and all its children, so navigation keys work whatever
 * has the focus.
 */
#include "chart/chart_screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <cmath>

#include "chart/chart_painter.h"
#include "chart/chart_picture.h"
#include "shell/dialogs.h"
#include "shell/fonts.h"
#include "shell/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

const QString kCaption = QStringLiteral("盘后分析数据");
const QString kDataError = QStringLiteral("读取数据有误");

// The label "退出" that works as a button.
class ClickLabel final : public QLabel {
public:
    using QLabel::QLabel;
    std::function<void()> onClick;

protected:
    // The action runs on the press of the left button, not on its release.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick) onClick();
    }
};

// StrongFocus lets these buttons take the focus by tab or by click.
QToolButton* pictureButton(QWidget* parent, const char* name, Qt::ArrowType arrow, double x, double y,
                           const QString& tip) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setArrowType(arrow);
    b->setGeometry(twips::rect(x, y, 495, 375));
    b->setFocusPolicy(Qt::StrongFocus);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

}  // namespace

// Rendering in the constructor means the first paint has a picture even before any days are drawn.
ChartView::ChartView(QWidget* parent) : QWidget(parent), m_cursorX(kDayCursorStart) {
    setObjectName(QStringLiteral("pict1"));
    setGeometry(twips::rect(chart_layout::kAreaX, chart_layout::kAreaY, kChartWidth, kChartHeight));
    setMouseTracking(true);
    setCursor(Qt::SizeHorCursor);
    // The picture covers the whole widget, so Qt need not clear it before painting.
    setAttribute(Qt::WA_OpaquePaintEvent);
    renderPicture();
}

void ChartView::draw(const std::vector<StockDayRecord>& days, bool screeningSide) {
    // The days are copied because renderChartArea takes only a span and the view must outlive the
    // caller's vector.
    m_days = days;
    m_screeningSide = screeningSide;
    renderPicture();
    update();
}

void ChartView::renderPicture() { m_picture = renderChartArea(m_days, m_screeningSide, devicePixelRatioF()); }

void ChartView::paintEvent(QPaintEvent*) {
    // When the widget moves to a screen with another pixel ratio, the cached picture is rendered
    // again at the new ratio.
    if (!qFuzzyCompare(m_picture.devicePixelRatio(), devicePixelRatioF())) renderPicture();
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    // The day cursor inverts the picture under it, so bars and lines show through it and are
    // back unchanged when it moves on.
    const double dpr = m_picture.devicePixelRatio();
    // The cursor column converts twips to logical pixels and then to device pixels. It reaches
    // down to the foot of the marker strip at 4680, inclusive, and is one logical pixel wide.
    const int column = static_cast<int>(std::lround(m_cursorX / twips::kTwipsPerPixel * dpr));
    const int bottom = std::min(m_picture.height(), static_cast<int>(std::lround(4680 / twips::kTwipsPerPixel * dpr)) + 1);
    const int width = std::max(1, static_cast<int>(std::lround(dpr)));
    if (column >= 0 && column < m_picture.width()) {
        // Inverting a copy of the column twice over leaves the original colours, so nothing needs
        // to be restored when the cursor moves.
        QImage strip = m_picture.copy(column, 0, std::min(width, m_picture.width() - column), bottom);
        strip.invertPixels();
        strip.setDevicePixelRatio(dpr);
        p.drawImage(QPointF(column / dpr, 0), strip);
    }
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    // The cursor follows the mouse in whole twips, with no button held.
    m_cursorX = std::round(twips::toTwips(event->position().x()));
    update();
}

// The press is reported in twips, and the session decides which day it selects.
void ChartView::mousePressEvent(QMouseEvent* event) { emit pressedAt(std::round(twips::toTwips(event->position().x()))); }

ChartScreen::ChartScreen(AppContext& context)
    : Screen(context, ScreenId::Chart, kCaption, chart_layout::kScreenWidth, chart_layout::kScreenHeight,
             chart_layout::kScreenBackground),
      m_session(context.appDir) {
    using namespace chart_layout;
    setObjectName(QStringLiteral("frmfx"));
    makeLabel(this, QStringLiteral("LabelTitle"), kTitle, kTitleX, kTitleY, 9000, 420, titleFont(), palette::kRed);
    m_name = makeLabel(this, QStringLiteral("Label3"), QString(), kNameX, kNameY, 2400, 300, nameFont(), palette::kDarkRed);

    const PanelTexts design = designPanelTexts();
    // Each cell gets a caption label and a value label, and the value starts as the design text.
    // m_values is indexed by cell.index, so showDayData can fill the same labels later.
    for (const PanelCell& cell : panelCells()) {
        const QFont font = cellFont(cell);
        const double h = cellHeight(cell);
        makeLabel(this, QStringLiteral("Label1_%1").arg(cell.index), QString::fromUtf8(cell.caption), cell.captionX,
                  cell.y, cell.valueX - cell.captionX, h, font, cell.captionColour);
        m_values[static_cast<size_t>(cell.index)] =
            makeLabel(this, QStringLiteral("Label5_%1").arg(cell.index),
                      QString::fromStdString(design[static_cast<size_t>(cell.index)]), cell.valueX, cell.y,
                      cell.valueWidth, h, font, kValueColour);
    }
    for (const Rule& r : panelRules()) new RuleLine(this, r.x1, r.y1, r.x2, r.y2, 1, palette::kRed);

    m_view = new ChartView(this);
    connect(m_view, &ChartView::pressedAt, this, [this](double x) {
        // When clickAt reports a new selection, the day panel and the chart are both redrawn.
        if (m_session.clickAt(x)) {
            showDayData();
            drawChart();
        }
    });

    // Earlier and later window, previous and next stock.
    const std::array<void (ChartScreen::*)(), 4> actions = {&ChartScreen::earlierWindow, &ChartScreen::laterWindow,
                                                            &ChartScreen::previousStock, &ChartScreen::nextStock};
    // The actions follow the order of pictureButtons: earlier window, later window, previous
    // stock, next stock.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        const PictureButton& layout = pictureButtons()[i];
        auto* button = pictureButton(this, layout.name, layout.arrow, layout.x, layout.y, QString::fromUtf8(layout.toolTip));
        connect(button, &QToolButton::clicked, this, actions[i]);
    }

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Text1"));
    m_code->setGeometry(twips::rect(8390, 7200, 1215, 375));
    m_code->setFrame(false);
    m_code->setMaxLength(6);
    m_code->setFont(screenFont(kSongTi, 14.25));
    connect(m_code, &QLineEdit::returnPressed, this, &ChartScreen::enterCode);

    auto* exit = new ClickLabel(QStringLiteral("退出"), this);
    exit->setObjectName(QStringLiteral("Label4"));
    exit->setFont(screenFont(kSongTi, 18));
    exit->setFrameShape(QFrame::Box);
    exit->setAlignment(Qt::AlignCenter);
    exit->setToolTip(QStringLiteral("退出查询"));
    exit->setGeometry(twips::rect(10680, 7200, 840, 420));
    setBackground(exit, palette::kPink);
    // exitScreen ignores repeated calls after the first, so a second click does nothing.
    exit->onClick = [this] { exitScreen(); };

    // The hidden buttons of the day data and the chart drawing.
    auto* drawButton = makeButton(this, QStringLiteral("Command1"), QStringLiteral("hf--hx"), 0, 0, 100, 100, font());
    auto* dataButton = makeButton(this, QStringLiteral("Command2"), QStringLiteral("hf--sj"), 0, 0, 100, 100, font());
    // These buttons are never shown, but their clicked signals still run the chart drawing and the
    // day data.
    drawButton->hide();
    dataButton->hide();
    connect(drawButton, &QPushButton::clicked, this, &ChartScreen::drawChart);
    connect(dataButton, &QPushButton::clicked, this, &ChartScreen::showDayData);

    // The screen sees every key before the control with the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

void ChartScreen::load() {
    auto opened = m_session.open();
    // When opening fails, the error is shown and the screen stays. An empty list leaves the
    // screen, and only an opened stock fills it.
    if (!opened) {
        dialogs().inform(this, QString::fromStdString(opened.error().message()), kDataError);
        return;
    }
    if (*opened == ChartSession::Opened::EmptyList) {
        dialogs().inform(this, QStringLiteral("无可查股票"), QStringLiteral("无股票"));
        exitScreen();
        return;
    }
    if (*opened == ChartSession::Opened::Stock) refresh(success(), true);
}

void ChartScreen::activated() {
    // The fixed size is applied again on every activation.
    setFixedSize(twips::size(chart_layout::kScreenWidth, chart_layout::kScreenHeight));
    m_code->deselect();
    m_code->setCursorPosition(0);
}

bool ChartScreen::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate) activated();
    if (event->type() == QEvent::KeyPress && handleKey(this, static_cast<QKeyEvent*>(event))) return true;
    return Screen::event(event);
}

void ChartScreen::closing() {}

void ChartScreen::refresh(const Status& status, bool setCode) {
    // An error is reported, but the screen still shows the session's current stock, if it has one.
    if (!status) dialogs().inform(this, QString::fromStdString(status.error().message()), kDataError);
    if (!m_session.hasStock()) return;
    m_name->setText(QString::fromStdString(m_session.nameText()));
    // Only stock changes rewrite the code box. Window moves and typed codes leave what the user
    // typed there.
    if (setCode) m_code->setText(QString::fromStdString(m_session.codeText()));
    showDayData();
    drawChart();
}

void ChartScreen::showDayData() {
    const StockDayRecord* day = m_session.selected();
    if (!day) return;
    const PanelTexts texts = dayPanelTexts(*day);
    for (int i = 0; i < kPanelValueCount; ++i)
        m_values[static_cast<size_t>(i)]->setText(QString::fromStdString(texts[static_cast<size_t>(i)]));
}

void ChartScreen::drawChart() {
    if (!m_session.hasStock()) return;
    m_view->draw(m_session.dayWindow(), state().FromScreening == 1);
}

void ChartScreen::nextStock() { refresh(m_session.next(), true); }
void ChartScreen::previousStock() { refresh(m_session.previous(), true); }
void ChartScreen::earlierWindow() { refresh(m_session.earlier(), false); }
void ChartScreen::laterWindow() { refresh(m_session.later(), false); }
void ChartScreen::enterCode() { refresh(m_session.enterCode(m_code->text().toStdString()), false); }

void ChartScreen::exitScreen() {
    if (m_leaving) return;
    m_leaving = true;
    // The screen returns to screening when it was opened from there, otherwise to query, and falls
    // back to query and then the main menu when the target cannot be opened.
    ScreenId target = state().FromScreening == 1 ? ScreenId::Screening : ScreenId::Query;
    if (!navigator().canOpen(target)) target = ScreenId::Query;
    if (!navigator().canOpen(target)) target = ScreenId::MainMenu;
    navigator().replace(this, target);
}

bool ChartScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event))) return true;
    return Screen::eventFilter(watched, event);
}

bool ChartScreen::handleKey(QObject* watched, QKeyEvent* key) {
    switch (key->key()) {
    // These keys are taken wherever the focus is, even in the code box.
    case Qt::Key_PageDown: nextStock(); return true;
    case Qt::Key_PageUp: previousStock(); return true;
    case Qt::Key_Home: earlierWindow(); return true;
    case Qt::Key_End: laterWindow(); return true;
    case Qt::Key_Escape: exitScreen(); return true;
    default: break;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString text = key->text();
    // Enter, or a single printable character, goes on to the code box handling; any other key
    // passes through untouched.
    if (!enter && (text.size() != 1 || !text.at(0).isPrint())) return false;
    // A full code in the box is selected, so typing replaces it.
    if (m_code->text().remove(QLatin1Char(' ')).size() == 6) m_code->selectAll();
    const char16_t c = enter ? u'\r' : text.at(0).unicode();
    // Characters from '0' to 'z' typed outside the box are moved into it. Enter becomes '\r',
    // which lies below '0', so it is not forwarded, and keys typed in the box itself go on to the
    // QLineEdit as usual.
    if (c >= u'0' && c <= u'z' && watched != m_code) {
        const bool selected = m_code->hasSelectedText();
        m_code->setFocus();
        // Taking the focus can change the selection, so it is read first and applied again
        // afterwards.
        if (selected) m_code->selectAll();
        // A copy is sent to the box, and returning true stops the original at the control it was
        // aimed at.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(m_code, &copy);
        return true;
    }
    return false;
}

}  // namespace hf
