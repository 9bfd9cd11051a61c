/*
 * Shows one stock's daily chart and panel, and turns buttons, keys, mouse clicks, the code box and
 * the jump list into ChartSession calls. ChartView keeps its own copies of the shown days and
 * indicator values, paints the chart area once into a cached QImage, and on each paint lays the
 * day cursor and the price crosshair over that image. ChartScreen builds its widgets from the
 * chart_layout tables; after each session call, refresh() sets name, code and panel and hands the
 * session to ChartView::draw. Chart options are read from the settings file in load() before the
 * session opens, and each switch writes them back through rememberOptions.
 */
#include "chart/screens/chart_screen.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSignalBlocker>
#include <QToolButton>
#include <algorithm>
#include <cmath>
#include <utility>

#include "chart/render/chart_painter.h"
#include "chart/render/chart_picture.h"
#include "formula/formula_lines.h"
#include "jump/screens/jump_popup.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/picture_export.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"
#include "store/settings_file.h"
#include "watch/watch_lists.h"

namespace hf {
namespace {

// Dialog captions: the screen's title and the title of data-error messages; kNotFound goes to the
// status line.
const QString kCaption = QStringLiteral("盘后分析数据");
const QString kDataError = QStringLiteral("读取数据有误");
const QString kNotFound = QStringLiteral("没有找到该股票");

// Settings keys of the chart's remembered choices.
constexpr const char* kPaneKey = "chart.lower_pane";
constexpr const char* kLinesKey = "chart.price_lines";
constexpr const char* kMaKey = "chart.ma";
constexpr const char* kAdjustedKey = "chart.adjusted";
// Written only once the period was switched, so a settings file stays as it was for a user who
// keeps the daily bars.
constexpr const char* kPeriodKey = "chart.period";

// The label "退出" that works as a button.
class ClickLabel final : public QLabel {
public:
    using QLabel::QLabel;
    // May stay empty; a left press then does nothing.
    std::function<void()> onClick;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() == Qt::LeftButton && onClick) onClick();
    }
};

// The tool tip is set only when the layout gives one.
QToolButton* pictureButton(QWidget* parent, const chart_layout::PictureButton& layout) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(layout.name));
    b->setArrowType(layout.arrow);
    b->setGeometry(twips::rect(layout.box));
    const QString tip = QString::fromUtf8(layout.toolTip);
    b->setFocusPolicy(Qt::StrongFocus);
    if (!tip.isEmpty()) b->setToolTip(tip);
    return b;
}

}  // namespace

// The picture is rendered at once, so the first paint has an image even before any draw().
ChartView::ChartView(QWidget* parent) : QWidget(parent), m_cursorX(chart_layout::kDayCursorStart) {
    setObjectName(QStringLiteral("pict1"));
    setGeometry(twips::rect(chart_layout::kArea));
    setMouseTracking(true);
    setCursor(Qt::SizeHorCursor);
    // The cached picture covers the whole widget, so Qt need not clear it before paintEvent.
    setAttribute(Qt::WA_OpaquePaintEvent);
    renderPicture();
}

// The classic view without a session: the width is set to kMaxShownDays and the options are reset.
// Empty series mean no indicator lines.
void ChartView::draw(const std::vector<StockDayRecord>& days, bool screeningSide) {
    m_days = days;
    m_screeningSide = screeningSide;
    m_width = kMaxShownDays;
    m_options = ChartOptions{};
    m_selected = 0;
    m_seriesStore.clear();
    m_series = WindowSeries{};
    renderPicture();
    update();
}

void ChartView::draw(const ChartSession& session, const ChartOptions& options, bool screeningSide) {
    m_days = session.dayWindow();
    m_screeningSide = screeningSide;
    m_width = session.width();
    m_options = options;
    m_priceDecimals = session.priceDecimals();
    // The view's spans point into the session's indicator values; they are copied below, so the
    // picture does not depend on the session's later state.
    const WindowSeries view = windowSeries(session.indicators(), DaySpan{session.windowStart(), session.shownDays()});
    // Own copies of the window's values, and the spans pointed at them.
    m_selected = session.selectedDay();
    // Clearing drops the copies of the previous draw; every span in m_series is rebuilt below from
    // new copies.
    m_seriesStore.clear();
    // Copies a span into a new store entry and returns a span over that copy.
    const auto keep = [this](std::span<const double> s) -> std::span<const double> {
        m_seriesStore.emplace_back(s.begin(), s.end());
        return m_seriesStore.back();
    };
    for (std::size_t k = 0; k < 4; ++k) m_series.ma[k] = keep(view.ma[k]);
    m_series.bollMid = keep(view.bollMid);
    m_series.bollUpper = keep(view.bollUpper);
    m_series.bollLower = keep(view.bollLower);
    m_series.dif = keep(view.dif);
    m_series.dea = keep(view.dea);
    m_series.macd = keep(view.macd);
    m_series.k = keep(view.k);
    m_series.d = keep(view.d);
    m_series.j = keep(view.j);
    for (std::size_t k = 0; k < 3; ++k) m_series.rsi[k] = keep(view.rsi[k]);
    for (std::size_t k = 0; k < 2; ++k) m_series.volumeMa[k] = keep(view.volumeMa[k]);
    const DaySpan span{session.windowStart(), session.shownDays()};
    // Formula windows are rewired the same way: each output line and each drawing's four columns
    // point at copies. The window is taken by value, so its spans can be replaced.
    const auto keepFormula = [&keep](FormulaWindow w) {
        for (auto& line : w.lines) line = keep(line);
        for (DrawingWindow& d : w.drawings)
            for (auto* column : {&d.at, &d.to, &d.size, &d.hollow}) *column = keep(*column);
        return w;
    };
    m_series.priceFormula = keepFormula(formulaWindow(session.priceFormula(), span));
    m_series.paneFormula = keepFormula(formulaWindow(session.paneFormula(), span));
    renderPicture();
    update();
}

// One bundle of the view's state for painting, for priceAtY and for the whole-screen picture.
ChartFrame ChartView::frame() const {
    ChartFrame f;
    f.days = m_days;
    f.width = m_width;
    f.screeningSide = m_screeningSide;
    f.options = m_options;
    f.series = m_series;
    f.selected = m_selected;
    f.priceDecimals = m_priceDecimals;
    return f;
}

// Rendered in device pixels at the widget's current ratio.
void ChartView::renderPicture() { m_picture = renderChartArea(frame(), devicePixelRatioF()); }

void ChartView::paintEvent(QPaintEvent*) {
    // A different ratio, for instance after the window moves to another screen, calls for a fresh
    // render.
    if (!qFuzzyCompare(m_picture.devicePixelRatio(), devicePixelRatioF())) renderPicture();
    QPainter p(this);
    p.drawImage(0, 0, m_picture);
    // The day cursor inverts the picture under it, so bars and lines show through it and are
    // back unchanged when it moves on.
    const double dpr = m_picture.devicePixelRatio();
    // The cursor's twips become a device-pixel column: twips / kTwipsPerPixel * dpr, rounded.
    const int column = static_cast<int>(std::lround(m_cursorX / twips::kTwipsPerPixel * dpr));
    // The strip runs down to the marker bottom, +1 so that row is included, but never past the
    // picture's height.
    const int bottom =
        std::min(m_picture.height(),
                 static_cast<int>(std::lround(chart_layout::kMarkerBottom / twips::kTwipsPerPixel * dpr)) + 1);
    // The strip is one logical pixel wide: dpr device pixels, rounded, and at least 1.
    const int width = std::max(1, static_cast<int>(std::lround(dpr)));
    // A cursor off the picture draws no strip, and the copy is narrowed at the right edge.
    if (column >= 0 && column < m_picture.width()) {
        QImage strip = m_picture.copy(column, 0, std::min(width, m_picture.width() - column), bottom);
        strip.invertPixels();
        strip.setDevicePixelRatio(dpr);
        // The strip carries the ratio, so its device column is divided by dpr to place it in
        // logical coordinates.
        p.drawImage(QPointF(column / dpr, 0), strip);
    }
    // Only while the mouse lies over a zone with a price scale, and only when that price can still
    // be read.
    if (m_crosshairY) {
        if (const auto price = priceAtY(frame(), *m_crosshairY)) {
            // Painted in device pixels like the picture.
            p.save();
            p.scale(1 / dpr, 1 / dpr);
            // The label shows the price with the session's number of decimals.
            paintCrosshair(p, TwipMapper(dpr), *m_crosshairY, QString::number(*price, 'f', m_priceDecimals));
            p.restore();
        }
    }
}

void ChartView::mouseMoveEvent(QMouseEvent* event) {
    // Positions are kept in whole twips, the unit of the layout and of priceAtY.
    m_cursorX = std::round(twips::toTwips(event->position().x()));
    const double y = std::round(twips::toTwips(event->position().y()));
    // y is kept only where priceAtY finds a price; elsewhere the crosshair is cleared.
    m_crosshairY = priceAtY(frame(), y) ? std::optional<double>(y) : std::nullopt;
    update();
}

void ChartView::placeCursor(double xTwips) {
    m_cursorX = xTwips;
    update();
}

// Leaving the widget hides the crosshair; the day cursor stays where it was.
void ChartView::leaveEvent(QEvent*) {
    m_crosshairY.reset();
    update();
}

void ChartView::mousePressEvent(QMouseEvent* event) {
    // The widget only reports the x; the screen asks the session which day lies there.
    emit pressedAt(std::round(twips::toTwips(event->position().x())));
}

ChartScreen::ChartScreen(AppContext& context)
    : Screen(context, ScreenId::Chart, kCaption, chart_layout::kScreenWidth, chart_layout::kScreenHeight,
             chart_layout::kScreenBackground),
      m_session(context.appDir) {
    using namespace chart_layout;
    setObjectName(QStringLiteral("frmfx"));
    makeLabel(this, QStringLiteral("LabelTitle"), kTitle, kTitleBox, titleFont(), kTitleColour);
    m_name = makeLabel(this, QStringLiteral("Label3"), QString(), kNameBox, nameFont(), kNameColour);

    const PanelTexts design = designPanelTexts();
    // Each cell gets a caption label and a value label, named and indexed by cell.index; value
    // labels start with the design texts until a day is shown.
    for (const PanelCell& cell : panelCells()) {
        const QFont font = cellFont(cell);
        makeLabel(this, QStringLiteral("Label1_%1").arg(cell.index), QString::fromUtf8(cell.caption), captionBox(cell),
                  font, cell.captionColour);
        m_values[static_cast<size_t>(cell.index)] = makeLabel(
            this, QStringLiteral("Label5_%1").arg(cell.index),
            QString::fromStdString(design[static_cast<size_t>(cell.index)]), valueBox(cell), font, kValueColour);
    }
    for (const Rule& r : panelRules()) new RuleLine(this, r.x1, r.y1, r.x2, r.y2, kRulePixels, kRuleColour);

    m_view = new ChartView(this);
    // clickAt is true when a day was selected; the cursor is not placed, since the mouse already
    // stands there.
    connect(m_view, &ChartView::pressedAt, this, [this](double x) {
        if (m_session.clickAt(x)) {
            showDayData();
            drawChart();
        }
    });

    // Earlier and later window, previous and next stock.
    const std::array<void (ChartScreen::*)(), 4> actions = {&ChartScreen::earlierWindow, &ChartScreen::laterWindow,
                                                            &ChartScreen::previousStock, &ChartScreen::nextStock};
    // pictureButtons() must list its buttons in the same order as actions: earlier, later,
    // previous, next.
    for (std::size_t i = 0; i < actions.size(); ++i) {
        auto* button = pictureButton(this, pictureButtons()[i]);
        connect(button, &QToolButton::clicked, this, actions[i]);
    }
    // The switches of the bottom row.
    for (const ToolButton& t : toolButtons()) {
        auto* b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(t.name));
        b->setText(QString::fromUtf8(t.caption));
        b->setToolTip(QString::fromUtf8(t.toolTip));
        b->setFont(toolFont());
        b->setGeometry(twips::rect(t.box));
        b->setFocusPolicy(Qt::StrongFocus);
        m_tools[t.tool] = b;
    }
    // Only the 复权 switch keeps a checked state; switchAdjusted and loadOptions set it from the
    // session.
    m_tools[ChartTool::Adjusted]->setCheckable(true);
    connect(m_tools[ChartTool::LowerPane], &QToolButton::clicked, this, &ChartScreen::switchLowerPane);
    connect(m_tools[ChartTool::PriceLines], &QToolButton::clicked, this, &ChartScreen::switchPriceLines);
    connect(m_tools[ChartTool::Adjusted], &QToolButton::clicked, this, &ChartScreen::switchAdjusted);
    connect(m_tools[ChartTool::Watch], &QToolButton::clicked, this, &ChartScreen::toggleWatch);
    connect(m_tools[ChartTool::SavePicture], &QToolButton::clicked, this, &ChartScreen::savePicture);
    connect(m_tools[ChartTool::Period], &QToolButton::clicked, this, &ChartScreen::switchPeriod);
    // The moving averages shown, chosen from the price-lines switch's menu.
    auto* maMenu = new QMenu(m_tools[ChartTool::PriceLines]);
    for (std::size_t k = 0; k < kMaPeriods.size(); ++k) {
        QAction* a = maMenu->addAction(QStringLiteral("MA%1").arg(kMaPeriods[k]));
        a->setCheckable(true);
        // Each menu entry sets maShown[k], saves the options and redraws; loadOptions blocks these
        // signals while it restores the checks.
        connect(a, &QAction::toggled, this, [this, k](bool on) {
            m_options.maShown[k] = on;
            rememberOptions();
            drawChart();
        });
    }
    m_tools[ChartTool::PriceLines]->setMenu(maMenu);
    m_tools[ChartTool::PriceLines]->setPopupMode(QToolButton::MenuButtonPopup);

    m_status = makeLabel(this, QStringLiteral("LabelStatus"), QString(), kStatusBox, statusFont(), kStatusColour);
    m_notice = makeLabel(this, QStringLiteral("LabelExRights"), QString(), kNoticeBox, cellFont(panelCells().front()),
                         kNoticeColour);

    m_code = new QLineEdit(this);
    m_code->setObjectName(QStringLiteral("Text1"));
    m_code->setGeometry(twips::rect(kCodeBox));
    m_code->setFrame(false);
    // Six characters, the same length handleKey takes as a full code.
    m_code->setMaxLength(6);
    m_code->setFont(codeFont());
    connect(m_code, &QLineEdit::returnPressed, this, &ChartScreen::enterCode);

    // The jump list stands above the code box and follows what is typed into it.
    m_jump = new JumpPopup(this, context.appDir, m_code);
    m_jump->setGeometry(twips::rect(kJumpBox));
    connect(m_code, &QLineEdit::textEdited, m_jump, &JumpPopup::showFor);
    connect(m_jump, &JumpPopup::chosen, this, &ChartScreen::jumpTo);

    auto* exit = new ClickLabel(QString::fromUtf8(chart_layout::kExitCaption), this);
    exit->setObjectName(QStringLiteral("Label4"));
    exit->setFont(exitFont());
    exit->setFrameShape(QFrame::Box);
    exit->setAlignment(Qt::AlignCenter);
    exit->setToolTip(QStringLiteral("退出查询"));
    exit->setGeometry(twips::rect(kExitBox));
    setBackground(exit, kExitColour);
    exit->onClick = [this] { exitScreen(); };

    // The screen sees every key before the control with the focus.
    for (QWidget* child : findChildren<QWidget*>()) child->installEventFilter(this);
}

// Missing keys keep the default options. The formulas are applied before the session opens, then
// the adjusted and period choices are set on the session, and the button caption and menu checks
// follow.
void ChartScreen::loadOptions() {
    auto settings = readSettings(Store(context().appDir));
    if (!settings) return;  // a damaged settings file leaves the classic chart
    applyLowerPaneSetting(m_options, settings->get(kPaneKey, ""));
    applyPriceLinesSetting(m_options, settings->get(kLinesKey, ""));
    // Without an MA key the default moving averages stay.
    if (auto ma = settings->get(kMaKey)) m_options.maShown = maShownFromKey(*ma);
    (void)applyOptions();  // no stock yet: nothing is read
    const bool adjusted = settings->get(kAdjustedKey, "0") == "1";
    (void)m_session.setAdjusted(adjusted);
    m_tools[chart_layout::ChartTool::Adjusted]->setChecked(adjusted);
    // An unknown period key falls back to the daily bars.
    const ChartPeriod period = periodFromKey(settings->get(kPeriodKey, "day")).value_or(ChartPeriod::Day);
    (void)m_session.setPeriod(period);
    showPeriod();
    const auto actions = m_tools[chart_layout::ChartTool::PriceLines]->menu()->actions();
    // Blocking the signals keeps setChecked from running the toggled handler, which would save and
    // redraw once for each entry.
    for (int k = 0; k < actions.size(); ++k) {
        const QSignalBlocker block(actions[k]);
        actions[k]->setChecked(m_options.maShown[static_cast<std::size_t>(k)]);
    }
}

// Starts from the file as read, so keys this screen does not own are kept; when the file cannot be
// read it starts empty, and only these keys are written.
void ChartScreen::rememberOptions() {
    Settings wanted;
    const Store store(context().appDir);
    auto settings = readSettings(store);
    if (settings) wanted = std::move(*settings);
    wanted.set(kPaneKey, lowerPaneSetting(m_options));
    wanted.set(kLinesKey, priceLinesSetting(m_options));
    wanted.set(kMaKey, maShownKey(m_options.maShown));
    wanted.set(kAdjustedKey, m_session.adjusted() ? "1" : "0");
    // Once the key exists it is always written, so switching back to daily bars stores "day".
    if (m_session.period() != ChartPeriod::Day || wanted.get(kPeriodKey))
        wanted.set(kPeriodKey, std::string(periodKey(m_session.period())));
    // A failed write only shows a word in the status line; the chart keeps the new options.
    if (auto s = writeSettings(store, wanted); !s) showStatus(QStringLiteral("无法保存图形设置"));
}

void ChartScreen::receive(const std::any& arguments) {
    // Any other argument type leaves the previous request in place.
    if (const auto* request = std::any_cast<ChartRequest>(&arguments)) m_request = *request;
}

// Options come first, so the session has its formulas, adjustment and period before the first
// stock is read.
void ChartScreen::load() {
    loadOptions();
    auto opened = m_session.open();
    if (!opened) {
        dialogs().inform(this, QString::fromStdString(opened.error().message()), kDataError);
        return;
    }
    // A stock chosen in another screen's jump list opens as a one-stock view over the list.
    if (m_request.stock) {
        auto shown = m_session.showStock(m_request.stock->market, m_request.stock->code);
        // A stock not found (false) falls through to the list's own stock; a read error is
        // reported and the screen refreshed.
        if (shown && *shown) {
            refresh(success(), true);
            return;
        }
        if (!shown) {
            refresh(shown.error(), true);
            return;
        }
    }
    // An empty list, or one whose stocks all lack data, has nothing to chart.
    if (*opened != ChartSession::Opened::Stock) {
        dialogs().inform(this, QStringLiteral("无可查股票"), QStringLiteral("无股票"));
        exitScreen();
        return;
    }
    refresh(success(), true);
}

void ChartScreen::activated() {
    // The fixed size is set again on each activation.
    setFixedSize(twips::size(chart_layout::kScreenWidth, chart_layout::kScreenHeight));
    m_code->deselect();
    m_code->setCursorPosition(0);
}

bool ChartScreen::event(QEvent* event) {
    // Keys to the screen itself take the same path as keys to its children through eventFilter.
    if (event->type() == QEvent::WindowActivate) activated();
    if (event->type() == QEvent::KeyPress && handleKey(this, static_cast<QKeyEvent*>(event))) return true;
    return Screen::event(event);
}

void ChartScreen::closing() {}

QString ChartScreen::statusText() const { return m_status->text(); }

void ChartScreen::showStatus(const QString& text) { m_status->setText(text); }

void ChartScreen::refresh(const Status& status, bool setCode) {
    // The error is shown, yet the screen still shows what the session now holds.
    if (!status) dialogs().inform(this, QString::fromStdString(status.error().message()), kDataError);
    if (!m_session.hasStock()) return;
    m_name->setText(QString::fromStdString(m_session.nameText()));
    // Only stock changes rewrite the code box; window moves leave the typed text alone.
    if (setCode) m_code->setText(QString::fromStdString(m_session.codeText()));
    // A stock opened or jumped to shows its newest day: the cursor stands on it.
    if (setCode) cursorToSelectedDay();
    showDayData();
    drawChart();
}

void ChartScreen::showDayData() {
    // Without a selected day the panel and notice keep their texts.
    const StockDayRecord* day = m_session.selected();
    if (!day) return;
    const PanelTexts texts = selectedPanelTexts(m_session);
    for (int i = 0; i < kPanelValueCount; ++i)
        m_values[static_cast<size_t>(i)]->setText(QString::fromStdString(texts[static_cast<size_t>(i)]));
    m_notice->setText(QString::fromStdString(dayPanelNotice(*day)));
}

void ChartScreen::drawChart() {
    if (!m_session.hasStock()) return;
    // The Screening side of the request is passed on to the chart as screeningSide.
    m_view->draw(m_session, m_options, m_request.side == ChartSide::Screening);
}

void ChartScreen::nextStock() {
    // A word from the previous stock is cleared first.
    showStatus({});
    refresh(m_session.next(), true);
}

void ChartScreen::previousStock() {
    showStatus({});
    refresh(m_session.previous(), true);
}

// Window moves and zoom keep the code box as typed; the cursor is placed by the callers in
// handleKey.
void ChartScreen::earlierWindow() { refresh(m_session.earlier(), false); }
void ChartScreen::laterWindow() { refresh(m_session.later(), false); }
void ChartScreen::zoom(int direction) { refresh(m_session.zoom(direction), false); }

void ChartScreen::cursorToSelectedDay() {
    // Days are counted from 1; 0 means none is selected. The cursor goes to the slot centre
    // computed with the painter's geometry for this width.
    if (!m_session.hasStock() || m_session.selectedDay() < 1) return;
    m_view->placeCursor(DayGeometry(m_session.width()).centre(static_cast<double>(m_session.selectedDay())));
}

void ChartScreen::moveDay(int direction) {
    // An error is reported; false means the selection could not move, and nothing is redrawn.
    const auto moved = m_session.moveSelected(direction);
    if (!moved) {
        refresh(moved.error(), false);
        return;
    }
    if (!*moved) return;
    showDayData();
    drawChart();
}

void ChartScreen::enterCode() {
    const std::string typed = m_code->text().toStdString();
    auto entry = m_session.enterCode(typed);
    if (!entry) {
        refresh(entry.error(), false);
        return;
    }
    if (*entry == ChartSession::CodeEntry::Shown) {
        m_jump->hide();
        showStatus({});
        refresh(success(), false);
        // refresh(…, false) does not place the cursor, so it is placed here.
        cursorToSelectedDay();
        return;
    }
    // Not in the list: the stock chosen in the jump list (its first match unless another was
    // chosen with the arrows), else a word in the status line and the shown stock's code back.
    if (*entry == ChartSession::CodeEntry::NotFound) {
        if (const auto stock = m_jump->current()) {
            jumpTo(*stock);
            return;
        }
    }
    // Reached for any other result, or when the jump list has no choice: the status says not found
    // and the shown stock's code comes back selected, so the next key replaces it.
    m_jump->hide();
    showStatus(kNotFound);
    refresh(success(), false);
    m_code->setText(QString::fromStdString(m_session.codeText()));
    m_code->selectAll();
}

void ChartScreen::jumpTo(const StockMatch& stock) {
    m_jump->hide();
    auto shown = m_session.showStock(stock.market, stock.code, stock.name);
    if (!shown) {
        refresh(shown.error(), true);
        return;
    }
    // A stock not found stays as before: the status says so and its code is put back in the box.
    showStatus(*shown ? QString() : kNotFound);
    refresh(success(), true);
    if (!*shown) m_code->setText(QString::fromStdString(m_session.codeText()));
    m_code->selectAll();
}

// Formula text is passed only for a switch set to Formula. When setFormulas fails, the message
// goes to the status line and each failing switch falls back, prices to Focus and the pane to
// None, via the comma operator under each if. The session is then cleared of formulas, and only if
// that fails too is its error returned before the indicators are set.
Status ChartScreen::applyOptions() {
    const std::string price = m_options.priceLines == PriceLines::Formula ? m_options.priceFormula : "";
    const std::string pane = m_options.pane == LowerPane::Formula ? m_options.paneFormula : "";
    if (auto s = m_session.setFormulas(price, pane); !s) {
        showStatus(QString::fromStdString(s.error().message()));
        if (!price.empty()) m_options.priceLines = PriceLines::Focus, m_options.priceFormula.clear();
        if (!pane.empty()) m_options.pane = LowerPane::None, m_options.paneFormula.clear();
        if (auto none = m_session.setFormulas({}, {}); !none) return none;
    }
    return m_session.setIndicators(indicatorsDrawn(m_options));
}

// The formulas of the book a switch steps through after its built-in choices (none when the
// book cannot be read: the built-in choices still work).
static std::vector<std::string> chartFormulas(const std::filesystem::path& appDir, ChartPlace place) {
    // A book that cannot be read gives no formulas.
    auto names = drawableFormulaNames(appDir, place);
    return names ? std::move(*names) : std::vector<std::string>{};
}

// Step, apply, save, then refresh with the apply status, so a formula error still shows its dialog
// after the options are saved.
void ChartScreen::switchLowerPane() {
    stepLowerPane(m_options, chartFormulas(context().appDir, ChartPlace::LowerPane));
    const Status s = applyOptions();
    rememberOptions();
    refresh(s, false);
}

void ChartScreen::switchPriceLines() {
    stepPriceLines(m_options, chartFormulas(context().appDir, ChartPlace::OverPrices));
    const Status s = applyOptions();
    rememberOptions();
    refresh(s, false);
}

// The new value comes from the session, not the button, and the button is then set to match it.
void ChartScreen::switchAdjusted() {
    const bool adjusted = !m_session.adjusted();
    const Status s = m_session.setAdjusted(adjusted);
    m_tools[chart_layout::ChartTool::Adjusted]->setChecked(adjusted);
    rememberOptions();
    showStatus(adjusted ? QStringLiteral("前复权") : QString());
    refresh(s, false);
}

void ChartScreen::switchPeriod() {
    // The period steps in a cycle; the selected day's slot changes with it, so the cursor is
    // placed again after the refresh.
    const Status s = m_session.setPeriod(nextPeriod(m_session.period()));
    showPeriod();
    rememberOptions();
    refresh(s, false);
    cursorToSelectedDay();
}

void ChartScreen::showPeriod() {
    const std::string_view caption = periodCaption(m_session.period());
    m_tools[chart_layout::ChartTool::Period]->setText(
        QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size())));
}

void ChartScreen::addToWatch() {
    if (!m_session.hasStock()) return;
    // market() is dereferenced only after hasStock() passed.
    auto added = addToWatchList(Store(context().appDir), {*m_session.market(), m_session.stockCode()});
    if (!added) {
        dialogs().inform(this, QString::fromStdString(added.error().message()), QStringLiteral("自选股"));
        return;
    }
    // true means newly added, false means it was already on the list.
    showStatus(*added ? QStringLiteral("已加入自选股") : QStringLiteral("已在自选股中"));
}

void ChartScreen::removeFromWatch() {
    if (!m_session.hasStock()) return;
    auto removed = removeFromWatchList(Store(context().appDir), {*m_session.market(), m_session.stockCode()});
    if (!removed) {
        dialogs().inform(this, QString::fromStdString(removed.error().message()), QStringLiteral("自选股"));
        return;
    }
    showStatus(*removed ? QStringLiteral("已从自选股删除") : QStringLiteral("不在自选股中"));
}

// A watch list that cannot be read counts as not holding the stock, so the toggle tries to add it.
void ChartScreen::toggleWatch() {
    if (!m_session.hasStock()) return;
    auto entries = readWatchList(Store(context().appDir));
    const WatchEntry current{*m_session.market(), m_session.stockCode()};
    if (entries && std::find(entries->begin(), entries->end(), current) != entries->end())
        removeFromWatch();
    else
        addToWatch();
}

// Built from the widgets' current texts and the view's frame, so the image shows what the screen
// shows.
QImage ChartScreen::picture() const {
    ChartScreenContent content;
    content.name = m_name->text();
    content.code = m_code->text();
    for (int i = 0; i < kPanelValueCount; ++i)
        content.texts[static_cast<size_t>(i)] = m_values[static_cast<size_t>(i)]->text().toStdString();
    content.frame = m_view->frame();
    content.adjusted = m_session.adjusted();
    content.period = m_session.period();
    content.status = m_status->text();
    content.notice = m_notice->text();
    return renderChartScreen(content);
}

void ChartScreen::savePicture() {
    // The suggested name is the stock code, or "chart" without a stock, plus ".png".
    const QString suggested = QString::fromStdString(m_session.hasStock() ? m_session.stockCode() : "chart") + ".png";
    const QString path =
        dialogs().saveFile(this, QStringLiteral("保存图形"), suggested, QStringLiteral("PNG 图片 (*.png)"));
    // An empty path means the dialog was cancelled.
    if (path.isEmpty()) return;
    if (auto s = savePng(picture(), path.toStdString()); !s)
        dialogs().inform(this, QString::fromStdString(s.error().message()), QStringLiteral("保存图形"));
    else
        showStatus(QStringLiteral("图形已保存"));
}

void ChartScreen::exitScreen() {
    // Guards against a second exit, for example Escape and a click together, so replace runs only
    // once.
    if (m_leaving) return;
    m_leaving = true;
    // The request's side picks the screen to return to, returnTo overrides it, and a screen that
    // cannot be opened falls back to Query, then MainMenu.
    ScreenId target = m_request.side == ChartSide::Screening ? ScreenId::Screening : ScreenId::Query;
    if (m_request.returnTo) target = *m_request.returnTo;
    if (!navigator().canOpen(target)) target = ScreenId::Query;
    if (!navigator().canOpen(target)) target = ScreenId::MainMenu;
    // The query screen is opened afresh: it gets back the title of the list it built. The hidden
    // screening screen is shown again with its own state.
    if (target == ScreenId::Query)
        navigator().replace(this, QueryRequest{m_request.listSortTitle});
    else
        navigator().replace(this, target);
}

bool ChartScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && handleKey(watched, static_cast<QKeyEvent*>(event))) return true;
    return Screen::eventFilter(watched, event);
}

bool ChartScreen::handleKey(QObject* watched, QKeyEvent* key) {
    // The jump list gets the key first, so its arrows and Enter do not move days or stocks while
    // it is open.
    if (m_jump->handleKey(key)) return true;
    switch (key->key()) {
        case Qt::Key_PageDown:
            nextStock();
            return true;
        case Qt::Key_PageUp:
            previousStock();
            return true;
        case Qt::Key_Home:
            earlierWindow();
            cursorToSelectedDay();
            return true;
        case Qt::Key_End:
            laterWindow();
            cursorToSelectedDay();
            return true;
        case Qt::Key_Left:
            moveDay(-1);
            cursorToSelectedDay();
            return true;
        case Qt::Key_Right:
            moveDay(+1);
            cursorToSelectedDay();
            return true;
        case Qt::Key_Up:
            // Up zooms with -1 and Down with +1; what each direction does is the session's.
            zoom(-1);
            cursorToSelectedDay();
            return true;
        case Qt::Key_Down:
            zoom(+1);
            cursorToSelectedDay();
            return true;
        case Qt::Key_Insert:
            addToWatch();
            return true;
        case Qt::Key_Delete:
            removeFromWatch();
            return true;
        case Qt::Key_F5:
            switchLowerPane();
            return true;
        case Qt::Key_F6:
            switchPriceLines();
            return true;
        case Qt::Key_F7:
            switchAdjusted();
            return true;
        case Qt::Key_F8:
            savePicture();
            return true;
        case Qt::Key_F9:
            switchPeriod();
            return true;
        case Qt::Key_Escape:
            exitScreen();
            return true;
        default:
            break;
    }
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString text = key->text();
    // Keys that are neither Enter nor one printable character go on to the control as usual.
    if (!enter && (text.size() != 1 || !text.at(0).isPrint())) return false;
    // A full code in the box is selected, so typing replaces it.
    if (m_code->text().remove(QLatin1Char(' ')).size() == 6) m_code->selectAll();
    // Enter becomes '\r', which lies below '0', so Enter is never sent on to the code box.
    const char16_t c = enter ? u'\r' : text.at(0).unicode();
    // Digits, letters and the few signs between '0' and 'z', typed while another control has
    // focus, go into the code box. The selection is restored after focusing, so a full code is
    // still replaced.
    if (c >= u'0' && c <= u'z' && watched != m_code) {
        const bool selected = m_code->hasSelectedText();
        m_code->setFocus();
        if (selected) m_code->selectAll();
        // A copy is sent, because returning true consumes the original event.
        QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text());
        QApplication::sendEvent(m_code, &copy);
        return true;
    }
    // Inside the code box the key reaches the box in the usual way.
    return false;
}

}  // namespace hf
