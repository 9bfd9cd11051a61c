/*
 * The 回测 screen, which runs the screening screen's formula over a range of days and shows the
 * outcome. receive stores the formula and its parameter values, and activated fills in a default
 * date range. run checks every input, then calls runBacktest on the GUI thread with a progress
 * callback that pumps events and passes on the stop flag. showOutcome fills the table and the
 * hold-period combo, and drawCurves redraws the picture for the chosen hold period from the kept
 * outcome. m_running and m_stop are shared by these steps: setRunning sets the first, clears the
 * second and locks the inputs while a run is under way.
 */
#include "backtest/screens/backtest_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include "backtest/backtest_table.h"
#include "backtest/render/backtest_layout.h"
#include "backtest/render/backtest_picture.h"
#include "base/numbers.h"
#include "formula/formula_library.h"
#include "formula/parameters.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/screen_requests.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;
namespace L = backtestLayout;

QString q(const std::string& s) { return QString::fromStdString(s); }

// The formula on one line, then the values its parameters have in the run ("（参数 N=9 M=3）").
QString formulaLine(const std::string& text, const std::vector<FormulaParameter>& parameters) {
    // Newlines become spaces so the formula fits the label's single line.
    QString line = q(normalizedFormulaText(text)).replace('\n', ' ');
    if (parameters.empty()) return line;
    line += QStringLiteral("　（参数");
    for (const FormulaParameter& p : parameters)
        line += QStringLiteral(" %1=%2").arg(q(p.name), q(shortestText(p.value)));
    return line + QStringLiteral("）");
}

const QString kTitle = QStringLiteral("公式回测");

const QFont& rowFont() {
    // Built once, on the first call.
    static const QFont font = screenFont(kSongTi, L::kRowPoints);
    return font;
}

// The markets of Combo1's items, in their order.
const std::vector<std::vector<Market>> kMarketChoices = {
    {std::begin(kMarkets), std::end(kMarkets)}, {Market::Shanghai}, {Market::Shenzhen}, {Market::Beijing}};

}  // namespace

// The curves' surface keeps its picture and paints it whenever it is uncovered.
class BacktestScreen::Surface final : public QWidget {
public:
    explicit Surface(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Picture1")); }
    void draw(const CumulativeCurves& curves) {
        // The picture is rendered whole at screen pixel size here; paintEvent only copies it.
        m_picture = renderBacktestSurface(curves, twips::kTwipsPerPixel);
        update();
    }
    const QImage& picture() const { return m_picture; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // Filling first keeps any area outside the image in the surface colour.
        p.fillRect(rect(), QColor(L::kSurfaceColour));
        p.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

BacktestScreen::BacktestScreen(AppContext& context)
    : Screen(context, ScreenId::Backtest, kTitle, L::kWindowWidth, L::kWindowHeight, kMenuGrey) {
    setObjectName(QStringLiteral("frmhc"));
    build();
    connect(m_run, &QPushButton::clicked, this, [this] { runOrStop(); });
    connect(m_back, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::Screening); });
    // Qt emits activated only on the user's choice, which is why showOutcome calls drawCurves
    // itself.
    connect(m_curveHold, qOverload<int>(&QComboBox::activated), this, [this](int) { drawCurves(); });
}

void BacktestScreen::build() {
    auto label = [&](const QString& name, const QString& text, const Box& b, const QFont& f, Colour colour) {
        return makeLabel(this, name, text, b, f, colour);
    };
    auto box = [&](const QString& name, const QString& text, const Box& b) {
        auto* e = new QLineEdit(text, this);
        e->setObjectName(name);
        e->setFont(rowFont());
        e->setGeometry(twips::rect(b));
        return e;
    };
    auto combo = [&](const QString& name, const Box& b) {
        auto* c = new QComboBox(this);
        c->setObjectName(name);
        c->setFont(rowFont());
        c->setGeometry(twips::rect(b));
        return c;
    };
    label(QStringLiteral("Label1"), q(L::kTitleText), L::kTitle, screenFont(kKaiTi, L::kTitlePoints, true), kDarkRed)
        ->setAlignment(Qt::AlignCenter);
    new RuleLine(this, L::kRuleLeft, L::kRuleY, L::kRuleRight, L::kRuleY, L::kRulePixels, kDarkRed);
    label({}, QStringLiteral("公式："), L::kFormulaCaption, rowFont(), kBlack);
    m_formulaText = label(QStringLiteral("Label2"), {}, L::kFormulaText, rowFont(), kNavy);
    label({}, QStringLiteral("市场"), L::kMarketCaption, rowFont(), kBlack);
    m_market = combo(QStringLiteral("Combo1"), L::kMarket);
    m_market->addItems(
        {QStringLiteral("沪深京"), QStringLiteral("沪市"), QStringLiteral("深市"), QStringLiteral("京市")});
    label({}, QStringLiteral("从"), L::kFromCaption, rowFont(), kBlack);
    m_from = box(QStringLiteral("Text1"), {}, L::kFrom);
    label({}, QStringLiteral("到"), L::kToCaption, rowFont(), kBlack);
    m_to = box(QStringLiteral("Text2"), {}, L::kTo);
    label({}, QStringLiteral("持有天数"), L::kHoldCaption, rowFont(), kBlack);
    m_holds = box(QStringLiteral("Text3"), QStringLiteral("1,5,10,20"), L::kHolds);
    const QFont buttonFont = screenFont(kSongTi, L::kButtonPoints, true);
    m_run = makeButton(this, QStringLiteral("Command1"), QStringLiteral("开始回测"), L::kRun, buttonFont);
    m_back = makeButton(this, QStringLiteral("Command2"), QStringLiteral("返回"), L::kBack, buttonFont);
    for (QPushButton* b : {m_run, m_back}) setButtonColour(b, kPeach);
    m_status = label(QStringLiteral("Label3"), {}, L::kStatus, rowFont(), kDarkRed);

    const auto titles = backtestTableTitles();
    m_table = new QTableWidget(0, static_cast<int>(titles.size()), this);
    m_table->setObjectName(QStringLiteral("Grid1"));
    m_table->setFont(rowFont());
    m_table->setGeometry(twips::rect(L::kTable));
    // The table is read-only.
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->verticalHeader()->setDefaultSectionSize(twips::px(L::kTableRowHeight));
    // Columns stretch to share the table's width.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    for (std::size_t k = 0; k < titles.size(); ++k)
        m_table->setHorizontalHeaderItem(static_cast<int>(k), new QTableWidgetItem(q(titles[k])));

    label({}, QStringLiteral("累计曲线：持有"), L::kCurveCaption, rowFont(), kBlack);
    m_curveHold = combo(QStringLiteral("Combo2"), L::kCurveHold);
    label({}, q(L::kCurveNoteText), L::kCurveNote, rowFont(), kBlack);
    m_surface = new Surface(this);
    m_surface->setGeometry(twips::rect(L::kSurface));
    // Drawing empty curves shows the scale and legend before any run.
    m_surface->draw({});
}

// The formula comes from the screening screen's editor.
void BacktestScreen::receive(const std::any& arguments) {
    const auto* request = std::any_cast<BacktestScreenRequest>(&arguments);
    // A request arriving during a run is ignored, so the formula line keeps matching the running
    // formula.
    if (!request || m_running) return;
    m_formula = request->formula;
    m_parameters = request->parameters;
    m_formulaText->setText(formulaLine(m_formula, m_parameters));
}

// The range starts as the last three years of the stored days.
void BacktestScreen::activated() {
    // Defaults are filled only when the end date is empty, so dates the user typed are kept.
    if (m_running || !m_to->text().isEmpty()) return;
    auto newest = newestStoredDay(context().appDir, markets());
    // Both the lookup result and the day inside it must be present; otherwise the fields stay
    // empty.
    if (newest && *newest) {
        m_to->setText(QString::number(**newest));
        m_from->setText(QString::number(yearsBefore(**newest, 3)));
    }
}

std::vector<Market> BacktestScreen::markets() const {
    // A currentIndex of -1 (no selection) is clamped to 0, all markets.
    return kMarketChoices[static_cast<std::size_t>(std::max(0, m_market->currentIndex()))];
}

void BacktestScreen::runOrStop() {
    if (m_running) {
        // Pressing the button during a run only sets the flag; the progress callback reports it on
        // its next call.
        m_stop = true;
        return;
    }
    run();
}

void BacktestScreen::run() {
    // Every refusal is shown both in the status label and in a dialog.
    auto fail = [&](const Error& e) {
        m_status->setText(q(e.message()));
        dialogs().inform(this, q(e.message()), kTitle);
    };
    const FormulaReferences references = bookReferences(context().appDir);
    // The formula is checked again with its parameter values on every run.
    auto formula = checkedFormula(m_formula, m_parameters, &references);
    if (!formula) return fail(formula.error());
    const auto from = parseBacktestDate(m_from->text().trimmed().toStdString());
    if (!from) return fail(from.error());
    const auto to = parseBacktestDate(m_to->text().trimmed().toStdString());
    if (!to) return fail(to.error());
    const auto holds = parseHoldList(m_holds->text().trimmed().toStdString());
    if (!holds) return fail(holds.error());
    const BacktestRequest request{markets(), *from, *to, *holds};
    if (auto s = checkBacktestRequest(request); !s) return fail(s.error());

    setRunning(true);
    const auto progress = [this](std::size_t done, std::size_t total) {
        // Only every 20th stock updates the status and processes events; processing events is what
        // lets a click on the stop button arrive during the run.
        if (done % 20 == 0) {
            m_status->setText(QStringLiteral("正在回测……%1/%2只股票").arg(done).arg(total));
            QApplication::processEvents();
        }
        return !m_stop;
    };
    // The screen passes no hit sink, so no per-signal output is written from here.
    auto outcome = runBacktest(context().appDir, *formula, request, {}, progress);
    // m_stop is read before setRunning clears it.
    const bool stopped = m_stop;
    setRunning(false);
    // A stopped run's error goes only to the status label, without a dialog.
    if (!outcome && stopped) {
        m_status->setText(q(outcome.error().message()));
        return;
    }
    if (!outcome) return fail(outcome.error());
    showOutcome(*outcome);
}

void BacktestScreen::setRunning(bool running) {
    m_running = running;
    m_stop = false;
    m_run->setText(running ? QStringLiteral("停止回测") : QStringLiteral("开始回测"));
    // The run button stays enabled so it can stop the run.
    for (QWidget* w : std::initializer_list<QWidget*>{m_back, m_market, m_from, m_to, m_holds, m_curveHold})
        w->setEnabled(!running);
}

void BacktestScreen::showOutcome(const BacktestOutcome& outcome) {
    // The outcome is kept so another hold period can be drawn later without running again.
    m_outcome = outcome;
    m_status->setText(q(backtestCountsSentence(outcome)));
    m_table->setRowCount(static_cast<int>(outcome.holds.size()));
    m_curveHold->clear();
    for (std::size_t r = 0; r < outcome.holds.size(); ++r) {
        const auto cells = backtestTableRow(outcome.holds[r]);
        for (std::size_t c = 0; c < cells.size(); ++c) {
            auto* item = new QTableWidgetItem(q(cells[c]));
            item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            m_table->setItem(static_cast<int>(r), static_cast<int>(c), item);
        }
        m_curveHold->addItem(QString::number(outcome.holds[r].hold));
    }
    // setCurrentIndex does not emit activated, so the curves are drawn explicitly.
    m_curveHold->setCurrentIndex(0);
    drawCurves();
}

void BacktestScreen::drawCurves() {
    const int k = m_curveHold->currentIndex();
    // Before any outcome, or with Combo2 empty, the surface shows empty curves.
    if (!m_outcome || k < 0) return m_surface->draw({});
    m_surface->draw(cumulativeMeans(m_outcome->days, static_cast<std::size_t>(k)));
}

}  // namespace hf
