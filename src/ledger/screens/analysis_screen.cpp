/*
 * Builds the investment analysis screen from the layout tables, shows the stored holdings in a
 * grid with two derived profit columns, and keeps the overview and profit boxes in step with the
 * ledger. The constructor places every widget under a Label, Text or Command object name and then
 * finds them again by that name, while load() opens the ledger and builds the row model, grid and
 * navigator, and activated() refreshes the figures each time the screen is shown. refreshOverview
 * fills m_realized, which the grid's realized column reads by stockKey. Setting a stop-loss price
 * takes two clicks, with m_stopLossHolding marking the setting as open, and any change of the
 * current row closes it.
 */
#include "ledger/screens/analysis_screen.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "base/numbers.h"
#include "ledger/export_folder.h"
#include "ledger/ledger.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_reports.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refusal.h"
#include "ledger/screens/analysis_layout.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;
namespace L = ledger::analysisLayout;

QString money(double v) { return QString::fromStdString(FormatFixed(v)); }

// Joins the code and the stored market number with "|", so one code listed in two markets gets two
// keys; a code C with market number 1 gives "C|1". refreshOverview writes m_realized and the
// grid's realized column reads it, and both must build the key here.
std::string stockKey(const std::string& code, ledger::MarketChoice market) {
    return code + "|" + std::to_string(static_cast<int>(ledger::storedMarketNumber(market)));
}

// The object name Label<n> is what the constructor's label lookup searches for, so a number here
// must match the one used there.
QLabel* placeLabel(QWidget* parent, int n, const char* text, const L::Box& b, const QFont& font,
                   palette::Colour colour) {
    return makeLabel(parent, QStringLiteral("Label%1").arg(n), QString::fromUtf8(text), b, font, colour);
}

// A read-only box; amounts stand right-aligned.
QLineEdit* placeBox(QWidget* parent, int n, const L::Box& b, const QFont& font, bool amount) {
    auto* box = new QLineEdit(parent);
    // The Text<n> name is how the constructor finds this box again; each Text number in the layout
    // is used once.
    box->setObjectName(QStringLiteral("Text%1").arg(n));
    box->setGeometry(twips::rect(b));
    box->setFont(font);
    box->setReadOnly(true);
    if (amount) box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}

// The returns box holds a sentence; every other labelled box an amount.
void placeLabelledBox(QWidget* parent, const L::LabelledBox& row, const QFont& font) {
    placeLabel(parent, row.label, row.caption, row.labelBox, font, palette::kBlack);
    // Only the returns box is left-aligned, because it holds a sentence rather than an amount.
    placeBox(parent, row.text, row.box, font, row.text != L::kReturnsText);
}

}  // namespace

AnalysisScreen::AnalysisScreen(AppContext& context)
    : Screen(context, ScreenId::Analysis, QString::fromUtf8(L::kTitleText), L::kWindowWidth, L::kWindowHeight,
             kLightGrey) {
    setObjectName(QStringLiteral("frmtzfx"));
    const QFont font = screenFont(kSongTi, L::kPoints);
    auto* title = placeLabel(this, 1, L::kTitleText, L::kTitle, screenFont(kSongTi, L::kTitlePoints, true), kRed);
    title->setAlignment(Qt::AlignCenter);

    auto* frame = new QGroupBox(QString::fromUtf8(L::kOverviewText), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::rect(L::kOverview));
    frame->setFont(font);
    // The totals boxes are children of the frame, not the screen; findChild searches recursively
    // by default, so the lookups below still reach them.
    for (const auto& row : L::kTotalsRow) placeLabelledBox(frame, row, font);
    const auto& rule = L::kOverviewRule;
    (new RuleLine(frame, rule.x, rule.y, rule.right(), rule.y, L::kOverviewRulePixels, kGrey))
        ->setObjectName(QStringLiteral("Line1"));
    for (const auto& h : L::kHoldingRow) placeLabel(frame, h.label, h.caption, h.box, font, h.red ? kRed : kBlack);
    // Passed as not an amount, so it is left-aligned; it stays read-only until stopLoss() opens
    // it.
    placeBox(frame, L::kStopLossText, L::kStopLoss, font, false);
    m_setButton = makeButton(frame, QStringLiteral("Command1"), QString::fromUtf8(L::kSetCaption), L::kSetButton, font);

    for (const auto& note : L::kNotes)
        placeLabel(this, note.label, note.text, note.box, screenFont(kSongTi, L::kSmallPoints), kBlue);
    // Between the grid and the overview: floating and realized profit, total assets, returns.
    for (const auto& row : L::kProfitRow) placeLabelledBox(this, row, screenFont(kSongTi, L::kSmallPoints));
    for (const auto& b : L::kButtons) {
        makeButton(this, QStringLiteral("Command%1").arg(b.command), QString::fromUtf8(b.caption), b.box,
                   screenFont(kSongTi, L::kPoints, b.bold));
    }
    // Every Label, Text and Command number in the layout tables is distinct, so each lookup finds
    // exactly one widget. These lookups must follow the placing code above, or they return null.
    const auto box = [this](int text) { return findChild<QLineEdit*>(QStringLiteral("Text%1").arg(text)); };
    const auto label = [this](int n) { return findChild<QLabel*>(QStringLiteral("Label%1").arg(n)); };
    m_investedEdit = box(1);
    m_marketValueEdit = box(2);
    m_returnEdit = box(3);
    m_cashEdit = box(4);
    m_stopLossEdit = box(L::kStopLossText);
    m_floatingEdit = box(6);
    m_realizedEdit = box(7);
    m_totalAssetsEdit = box(8);
    m_periodReturnsEdit = box(L::kReturnsText);
    m_codeLabel = label(4);
    m_nameLabel = label(5);
    m_closeLabel = label(6);
    m_costPriceLabel = label(9);
    const auto button = [this](int n) { return findChild<QPushButton*>(QStringLiteral("Command%1").arg(n)); };
    connect(m_setButton, &QPushButton::clicked, this, [this] { stopLoss(); });
    connect(button(6), &QPushButton::clicked, this, [this] { exportTables(); });
    connect(button(5), &QPushButton::clicked, this, [this] { runAnalysis(); });
    connect(button(4), &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
    // The invest menu replaces this screen first and the fund chart is opened after it, in that
    // order.
    connect(button(2), &QPushButton::clicked, this, [this] {
        Navigator& nav = navigator();
        nav.replace(this, ScreenId::InvestMenu);
        nav.open(ScreenId::FundChart);
    });
}

// These three are created only by a successful load(). QPointer reads null if Qt has already
// destroyed the object or load() never made it, and deleting null does nothing.
AnalysisScreen::~AnalysisScreen() {
    delete m_grid;
    delete m_navigatorBar;
    delete m_holdings;
}

// openLedgerAndRead and readOrReport report their own errors. On either failure m_usable stays
// false, which makes activated() send the user back to the invest menu and makes the buttons do
// nothing.
void AnalysisScreen::load() {
    auto holdings = openLedgerAndRead(dialogs(), this, context().appDir, m_db, ledger::readHoldings);
    if (!holdings) return;
    const auto account = readOrReport(dialogs(), this, ledger::findAccount(*m_db));
    if (!account) return;
    m_usable = true;
    for (auto* b : {m_investedEdit, m_marketValueEdit, m_returnEdit, m_cashEdit, m_stopLossEdit}) b->setText(QString());
    // With no account row the cash box stays empty.
    if (*account) m_cashEdit->setText(QString::fromStdString(FormatFixed((*account)->balance)));

    m_holdings = new ScreenRows<ledger::Holding>(this);
    m_holdings->replace(std::move(*holdings));
    auto* caption = makeLabel(this, QStringLiteral("DBGrid1Caption"), QString::fromUtf8(L::kGridCaptionText),
                              L::kGridCaption, screenFont(kSongTi, L::kPoints, true), kBlack);
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    setBackground(caption, kSilver);
    const bool number = true;
    const auto gain = [](const ledger::Value& v) { return gainColour(ledger::numberOf(v)); };
    auto columns = gridColumns(ledger::views::kHoldingsGrid, number);
    GridColumn floating{QStringLiteral("浮动盈亏")};
    // Floating profit is worked out per row, not stored: a market value of 1200 against 1000
    // invested shows 200.
    floating.derive = [this](int row) -> ledger::Value {
        const auto& h = m_holdings->at(row);
        return h.marketValue - h.invested;
    };
    GridColumn realized{QString::fromUtf8(
        ledger::findColumn(ledger::schema::details::kColumns, ledger::schema::details::kRealized)->title)};
    // m_realized is empty until refreshOverview runs, and a holding with no entry shows 0.
    realized.derive = [this](int row) -> ledger::Value {
        const auto& h = m_holdings->at(row);
        const auto it = m_realized.find(stockKey(h.code, h.market));
        return it == m_realized.end() ? 0.0 : it->second;
    };
    // Both derived columns get the same two-decimal format and gain colour, and they are appended
    // after the view's columns, so they stand at the grid's right.
    for (GridColumn* c : {&floating, &realized}) {
        c->format = twoDecimals;
        c->colour = gain;
        c->number = number;
        columns.push_back(*c);
    }
    m_grid = new LedgerGrid(this, *m_holdings, std::move(columns));
    m_grid->fitColumnsToContents();
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setGeometry(twips::rect(L::kGrid));
    m_grid->setFont(screenFont(kSongTi, L::kGridPoints));
    m_navigatorBar = new DataNavigator(this, *m_holdings, QStringLiteral("Data1"));
    m_navigatorBar->setGeometry(twips::rect(L::kNavigator));
    connect(m_holdings, &ShownRows::currentChanged, this, [this] {
        // Another row, or the rows read again: a stop-loss price being set is dropped.
        if (m_stopLossHolding) endStopLossEdit();
        showCurrent();
    });
    // Fills the current-holding labels for the row that is current right after loading, since no
    // currentChanged has fired yet.
    showCurrent();
}

void AnalysisScreen::activated() {
    if (!m_usable) {
        navigator().replace(this, ScreenId::InvestMenu);
        return;
    }
    // Empty holdings are deleted only when the grid has rows; the grid is then read again and
    // starts from the first row.
    if (m_holdings->count() > 0) {
        if (auto st = ledger::deleteEmptyHoldings(*m_db); !st) showLedgerError(dialogs(), this, st.error());
        showStoredHoldings();
    }
    // Whenever the screen is shown (back from the chart, after trades elsewhere) its figures are
    // those of the ledger now.
    refreshOverview(true);
}

// A ratio of 1.25 shows (1.25 - 1) * 100 = 25 plus "%" in red, and 0.9 shows -10 in blue. With no
// ratio the box keeps its text and colour.
void AnalysisScreen::showReturn(std::optional<double> ratio) {
    if (!ratio) return;
    const double q = *ratio;
    // Break-even in black: white would vanish on the white box.
    setTextColour(m_returnEdit, q > 1 ? kRed : q < 1 ? kBlue : kBlack);
    m_returnEdit->setText(QString::fromStdString(FormatFixed((q - 1) * 100)) + QLatin1Char('%'));
}

void AnalysisScreen::refreshOverview(bool totals) {
    auto report = ledger::profitReport(*m_db, context().appDir);
    if (!report) {
        showLedgerError(dialogs(), this, report.error());
        return;
    }
    // The map is rebuilt from scratch, and += adds up report entries that share a code and market.
    m_realized.clear();
    for (const auto& p : report->holdings) m_realized[stockKey(p.code, p.market)] += p.realized;
    m_cashEdit->setText(money(report->cash));
    // The investment and market value totals are written only when asked for and when there are
    // holdings. With nothing invested the return is skipped, so it is never divided by zero and
    // the return box keeps its last text.
    if (totals && !report->holdings.empty()) {
        m_investedEdit->setText(money(report->invested));
        m_marketValueEdit->setText(money(report->marketValue));
        if (report->invested > 0) showReturn(report->marketValue / report->invested);
    }
    for (auto [box, amount] : {std::pair{m_floatingEdit, report->floating}, {m_realizedEdit, report->realized}}) {
        box->setText(money(amount));
        setTextColour(box, gainColour(amount));
    }
    m_totalAssetsEdit->setText(money(report->totalAssets()));
    auto returns = ledger::periodReturns(*m_db);
    // Only the first period-return entry is shown; on an error or an empty list the box keeps its
    // last sentence.
    if (returns && !returns->empty())
        m_periodReturnsEdit->setText(QString::fromStdString(ledger::returnsText(returns->front())));
    // Repaints the grid because its realized column reads the m_realized just rebuilt. Before
    // load() there is no grid.
    if (m_grid) m_grid->viewport()->update();
}

// The four tables as CSV files into a folder the user chooses.
void AnalysisScreen::exportTables() {
    if (!m_usable) return;
    const QString title = QStringLiteral("导出表格");
    // An empty folder means the dialog was cancelled. On success the export returns the text shown
    // to the user.
    const QString folder = dialogs().openFolder(this, title + QStringLiteral("到"));
    if (folder.isEmpty()) return;
    const auto done = ledger::exportAllTables(*m_db, std::filesystem::path(folder.toStdString()));
    if (!done) {
        showError(dialogs(), this, done.error(), title);
        return;
    }
    dialogs().inform(this, QString::fromStdString(*done), title);
}

void AnalysisScreen::showCurrent() {
    const ledger::Holding* h = m_holdings->current();
    const auto text = [](const std::string& s) { return QString::fromStdString(s); };
    const auto number = [](double v) { return QString::fromStdString(ledger::textOf(ledger::Value(v))); };
    m_codeLabel->setText(h ? text(h->code) : QString());
    m_nameLabel->setText(h ? text(h->name) : QString());
    m_closeLabel->setText(h ? number(h->close) : QString());
    m_costPriceLabel->setText(h ? number(h->costPrice) : QString());
    // While a stop-loss price is being set, the box is left alone so the typed text survives any
    // refresh of the labels.
    if (!m_stopLossHolding) m_stopLossEdit->setText(h ? number(h->stopLoss) : QString());
}

void AnalysisScreen::runAnalysis() {
    if (!m_usable) return;
    // An open stop-loss setting is closed without saving before the analysis, and the box goes
    // back to the stored price.
    if (m_stopLossHolding) {
        endStopLossEdit();
        showCurrent();
    }
    auto r = ledger::analyzeHoldings(*m_db, context().appDir, TodayText());
    if (!r) {
        showError(dialogs(), this, r.error(), QStringLiteral("分析数据"));
        return;
    }
    showStoredHoldings();
    m_investedEdit->setText(money(r->investment));
    m_marketValueEdit->setText(money(r->marketValue));
    showReturn(r->ratio);
    // The invested and market value boxes were just filled from the analysis result, so the
    // overview runs without totals to keep it from overwriting them.
    refreshOverview(false);
}

// The grid shows the stored holdings again, from the first.
void AnalysisScreen::showStoredHoldings() {
    reloadHoldings();
    m_holdings->moveFirst();
}

// The first click opens the setting and the second click checks, confirms and stores the price.
// With no usable ledger or no current row, it does nothing.
void AnalysisScreen::stopLoss() {
    if (!m_usable || !m_holdings->hasCurrent()) return;
    if (!m_stopLossHolding) {
        // A copy of the holding is taken, and its rowid, not the grid's current row, decides which
        // record the store writes.
        m_stopLossHolding = *m_holdings->current();
        m_setButton->setText(QString::fromUtf8(L::kSetSavingCaption));
        m_stopLossEdit->setReadOnly(false);
        // If the box does not start with a positive number, it is filled with the cost price as a
        // starting value.
        if (!(leadingNumber(m_stopLossEdit->text().toStdString()) > 0))
            m_stopLossEdit->setText(
                QString::fromStdString(ledger::textOf(ledger::Value(m_stopLossHolding->costPrice))));
        m_stopLossEdit->setFocus();
        return;
    }
    // A stop-loss price that is not a number is refused and the setting stays open.
    if (!ledger::isDecimal(m_stopLossEdit->text().trimmed().toStdString())) {
        showRefusal(dialogs(), this, ledger::Refusal::StopLossNotNumber);
        m_stopLossEdit->setFocus();
        return;
    }
    const std::string typed = m_stopLossEdit->text().toStdString();
    const std::int64_t rowid = m_stopLossHolding->rowid;
    const bool confirmed = dialogs().confirm(this, QStringLiteral("你确认保存吗"), QStringLiteral("保存设置"));
    // The setting is closed whether or not the user confirms, so declining discards the typed
    // price.
    endStopLossEdit();
    if (confirmed) {
        if (auto st = ledger::storeStopLoss(*m_db, rowid, typed); !st)
            showError(dialogs(), this, st.error(),
                      QString::fromStdString(ledger::refusalTitle(ledger::Refusal::StopLossNotNumber)));
        else
            reloadHoldings();  // the grid shows the stored price, on the same row
    }
    // Now that m_stopLossHolding is empty, this puts the stored stop-loss price back in the box.
    showCurrent();
}

// On a read error the grid keeps its old rows and the error is shown.
void AnalysisScreen::reloadHoldings() {
    if (auto holdings = ledger::readHoldings(*m_db); holdings)
        m_holdings->replace(std::move(*holdings));
    else
        showLedgerError(dialogs(), this, holdings.error());
}

// Leaves the box text as it is; callers run showCurrent() afterwards to show the stored value.
void AnalysisScreen::endStopLossEdit() {
    m_stopLossHolding.reset();
    m_stopLossEdit->setReadOnly(true);
    m_setButton->setText(QString::fromUtf8(L::kSetCaption));
}

}  // namespace hf
