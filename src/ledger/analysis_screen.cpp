/*
 * Builds two Qt screens over the investment ledger. AnalysisScreen lays out fixed widgets at twip
 * coordinates in its constructor. load opens the ledger and its two row sets, then adds the
 * holdings grid and navigator bound to them. activated, runAnalysis and stopLoss then act on that
 * state, and m_usable records whether load succeeded. FundChartScreen shows a date range and a
 * Surface that keeps a rendered QImage and repaints it on demand. The chart button leaves the
 * analysis screen for the invest menu before opening the chart. The chart's back button replaces
 * the chart with the analysis screen.
 */
#include "ledger/analysis_screen.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "base/numbers.h"
#include "ledger/fund_chart_picture.h"
#include "ledger/ledger.h"
#include "shell/dialogs.h"
#include "shell/fonts.h"
#include "shell/palette.h"
#include "shell/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

// Column formatter for the grid columns that show the stored value without number formatting.
QString asIs(const ledger::Value& v) { return plainText(v); }

}  // namespace

AnalysisScreen::AnalysisScreen(AppContext& context)
    : Screen(context, ScreenId::Analysis, QStringLiteral("投资分析"), 11600, 6780, kLightGrey) {
    setObjectName(QStringLiteral("frmtzfx"));
    const QFont font = screenFont(kSongTi, 12);
    auto* title = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("投资分析"), 3600, 0, 4400, 420,
                            screenFont(kSongTi, 18, true), kRed);
    title->setAlignment(Qt::AlignCenter);

    auto* frame = new QGroupBox(QStringLiteral("总览表"), this);
    frame->setObjectName(QStringLiteral("Frame1"));
    frame->setGeometry(twips::rect(120, 3840, 11340, 1500));
    frame->setFont(font);
    // Creates a read-only box and stores it at m_text[i]; only indices 1 to 5 are used, so
    // m_text[0] stays null.
    auto box = [&](int i, double x, double y, double w) {
        auto* b = new QLineEdit(frame);
        b->setObjectName(QStringLiteral("Text%1").arg(i));
        b->setGeometry(twips::rect(x, y, w, 330));
        b->setFont(font);
        b->setReadOnly(true);
        m_text[i] = b;
    };
    makeLabel(frame, QStringLiteral("Label11"), QStringLiteral("投资总额:"), 120, 330, 1100, 300, font, kBlack);
    box(1, 1220, 300, 1500);
    makeLabel(frame, QStringLiteral("Label12"), QStringLiteral("市值总额:"), 2880, 330, 1100, 300, font, kBlack);
    box(2, 3980, 300, 1500);
    makeLabel(frame, QStringLiteral("Label13"), QStringLiteral("投资收益:"), 5640, 330, 1100, 300, font, kBlack);
    box(3, 6740, 300, 1300);
    makeLabel(frame, QStringLiteral("Label2"), QStringLiteral("资金余额："), 8200, 330, 1200, 300, font, kBlack);
    box(4, 9400, 300, 1800);
    (new RuleLine(frame, 120, 750, 11220, 750, 1, kGrey))->setObjectName(QStringLiteral("Line1"));
    m_label4 = makeLabel(frame, QStringLiteral("Label4"), QString(), 120, 960, 900, 300, font, kBlack);
    m_label5 = makeLabel(frame, QStringLiteral("Label5"), QString(), 1020, 960, 1200, 300, font, kBlack);
    makeLabel(frame, QStringLiteral("Label3"), QStringLiteral("收盘价"), 2280, 960, 800, 300, font, kBlack);
    m_label6 = makeLabel(frame, QStringLiteral("Label6"), QString(), 3080, 960, 1200, 300, font, kRed);
    makeLabel(frame, QStringLiteral("Label8"), QStringLiteral("成本价"), 4400, 960, 800, 300, font, kBlack);
    m_label9 = makeLabel(frame, QStringLiteral("Label9"), QString(), 5200, 960, 1200, 300, font, kRed);
    makeLabel(frame, QStringLiteral("Label7"), QStringLiteral("止损价"), 6560, 960, 800, 300, font, kBlack);
    box(5, 7360, 930, 1300);
    // The same button starts a stop-loss edit and later saves it; stopLoss and endStopLossEdit
    // switch its caption.
    m_setButton = makeButton(frame, QStringLiteral("Command1"), QStringLiteral("设置"), 8880, 900, 1095, 400, font);

    auto* analyse =
        makeButton(this, QStringLiteral("Command5"), QStringLiteral("分析数据"), 1800, 5460, 1695, 495, font);
    auto* chart = makeButton(this, QStringLiteral("Command2"), QStringLiteral("图形分析"), 4950, 5460, 1695, 495,
                             screenFont(kSongTi, 12, true));
    auto* exit = makeButton(this, QStringLiteral("Command4"), QStringLiteral("退出分析"), 8100, 5460, 1695, 495, font);
    makeLabel(this, QStringLiteral("Label10"),
              QStringLiteral("说明：“分析数据”应每天进行，在资金、股票变更后应进行分析计算，否则可能有误差。"), 120,
              6060, 11340, 300, screenFont(kSongTi, 10.5), kBlue);
    makeLabel(this, QStringLiteral("Label14"), QStringLiteral("注：图形分析为参考功能，可能出现不可预见的问题。"), 120,
              6360, 11340, 300, screenFont(kSongTi, 10.5), kBlue);

    connect(analyse, &QPushButton::clicked, this, [this] { runAnalysis(); });
    connect(m_setButton, &QPushButton::clicked, this, [this] { stopLoss(); });
    // Replacing rather than opening means this screen does not stay underneath the invest menu.
    connect(exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
    connect(chart, &QPushButton::clicked, this, [this] {
        Navigator& nav = navigator();
        nav.replace(this, ScreenId::InvestMenu);
        nav.open(ScreenId::FundChart);
    });
}

// These widgets are created in load, not the constructor. The QPointers are null if Qt already
// destroyed them or if load never got that far, and deleting null does nothing. The grid and
// navigator are deleted before m_bound because both were built on a reference to it.
AnalysisScreen::~AnalysisScreen() {
    delete m_grid;
    delete m_navigatorBar;
    delete m_bound;
}

// On any failure m_usable stays false, and activated then sends the user back to the invest menu.
void AnalysisScreen::load() {
    auto db = ledger::LedgerDb::open(context().appDir);
    if (!db) {
        dialogs().inform(this, QString::fromStdString(db.error().message()), QStringLiteral("帐务数据库"));
        return;
    }
    m_db = std::move(*db);
    auto holdings = ledger::RowSet::open(*m_db, "gpclb");
    auto cash = ledger::RowSet::open(*m_db, "jyzjb");
    if (!holdings || !cash) {
        // Reports the holdings error when both opens failed, otherwise the cash one.
        const Error e = !holdings ? holdings.error() : cash.error();
        dialogs().inform(this, QString::fromStdString(e.message()), QStringLiteral("帐务数据库"));
        return;
    }
    m_holdings = std::move(*holdings);
    m_usable = true;
    // Clears all five boxes; the cash balance box is refilled only when the cash row set has rows.
    for (int i = 1; i <= 5; ++i) m_text[i]->setText(QString());
    if ((*cash)->count() > 0) m_text[4]->setText(QString::fromStdString(FormatFixed(ledger::cashBalance(**cash))));

    // m_holdings must stay alive as long as m_bound, since the binding and everything built on it
    // use that row set.
    m_bound = new BoundRowSet(*m_holdings, this);
    auto* caption = makeLabel(this, QStringLiteral("DBGrid1Caption"), QStringLiteral("股票帐户一览表"), 120, 480, 11340,
                              330, screenFont(kSongTi, 12, true), kBlack);
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    setBackground(caption, kSilver);
    m_grid = new LedgerGrid(this, *m_bound,
                            {{QStringLiteral("股票编号"), "gp_bh", asIs},
                             {QStringLiteral("股票名称"), "gp_mc", asIs},
                             {QStringLiteral("在手数量"), "gp_zmsl", asIs},
                             {QStringLiteral("成本价"), "gp_pjjg", twoDecimals},
                             {QStringLiteral("投资金额"), "gp_cbze", twoDecimals},
                             {QStringLiteral("收盘价"), "gp_cpj", twoDecimals},
                             {QStringLiteral("市值"), "gp_sjj", twoDecimals},
                             {QStringLiteral("此损价位"), "gp_jxjg", twoDecimals},
                             {QStringLiteral("获利率"), "gp_hljg", percentTwoDecimals},
                             {QStringLiteral("预警价位"), "gp_gjj", asIs},
                             {QStringLiteral("零成本股数"), "gp_lcbs", asIs}});
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setGeometry(twips::rect(120, 810, 11340, 2970));
    m_grid->setFont(screenFont(kSongTi, 9.75));
    m_navigatorBar = new DataNavigator(this, *m_bound, QStringLiteral("Data1"));
    m_navigatorBar->setGeometry(twips::rect(360, 0, 2880, 360));
    // Moving to another row can end a pending edit. In that case the edit controls are reset
    // before the labels are refreshed, so the button and box do not stay in edit mode.
    connect(m_bound, &BoundRowSet::currentChanged, this, [this] {
        if (m_editing && m_holdings->pending() != ledger::RowSet::Pending::Edit) endStopLossEdit();
        showCurrent();
    });
    showCurrent();
}

// Runs each time the screen is shown; empty holdings are skipped, and a cleanup failure is only
// reported.
void AnalysisScreen::activated() {
    if (!m_usable) {
        navigator().replace(this, ScreenId::InvestMenu);
        return;
    }
    if (m_holdings->count() == 0) return;
    if (auto st = ledger::deleteEmptyHoldings(*m_db, *m_holdings); !st)
        dialogs().inform(this, QString::fromStdString(st.error().message()), QStringLiteral("帐务数据库"));
}

// While a stop-loss edit is open, box 5 keeps what the user typed instead of the stored value.
void AnalysisScreen::showCurrent() {
    const ledger::RowSet& h = *m_holdings;
    m_label4->setText(QString::fromStdString(h.text("gp_bh")));
    m_label5->setText(QString::fromStdString(h.text("gp_mc")));
    m_label6->setText(QString::fromStdString(h.text("gp_cpj")));
    m_label9->setText(QString::fromStdString(h.text("gp_pjjg")));
    if (!m_editing) m_text[5]->setText(QString::fromStdString(h.text("gp_jxjg")));
}

// An open stop-loss edit is cancelled and its controls are reset before the analysis uses the
// holdings row set.
void AnalysisScreen::runAnalysis() {
    if (!m_usable) return;
    if (m_editing) {
        m_holdings->cancel();
        endStopLossEdit();
    }
    auto r = ledger::runAnalysis(*m_db, *m_holdings, context().appDir, TodayText());
    if (!r) {
        dialogs().inform(this, QString::fromStdString(r.error().message()), QStringLiteral("分析数据"));
        return;
    }
    m_text[1]->setText(QString::fromStdString(ledger::plainNumber(r->investment)));
    m_text[2]->setText(QString::fromStdString(ledger::plainNumber(r->marketValue)));
    // Without a ratio, box 3 keeps its previous text. With a ratio of 1.25 it turns red and shows
    // FormatFixed(25); with 0.9 it turns blue and shows FormatFixed(-10).
    if (r->ratio) {
        const double q = *r->ratio;
        setTextColour(m_text[3], q > 1 ? kRed : q < 1 ? kBlue : kWhite);
        m_text[3]->setText(QString::fromStdString(FormatFixed((q - 1) * 100)));
    }
    // Returns the grid to the first holding after the analysis.
    m_holdings->moveFirst();
}

// A two-step action. The first click puts the current holding into edit mode, and the second click
// saves after confirmation or cancels. Without a current row nothing happens.
void AnalysisScreen::stopLoss() {
    if (!m_usable || !m_holdings->hasCurrent()) return;
    if (!m_editing) {
        // If the row set refuses to edit, the screen stays out of edit mode.
        if (!m_holdings->edit()) return;
        m_editing = true;
        m_setButton->setText(QStringLiteral("保存"));
        m_text[5]->setReadOnly(false);
        // The box is prefilled with the cost price when its text does not read as a number above
        // zero; the negated comparison also catches NaN.
        if (!(leadingNumber(m_text[5]->text().toStdString()) > 0))
            m_text[5]->setText(QString::fromStdString(m_holdings->text("gp_pjjg")));
        m_text[5]->setFocus();
        return;
    }
    // A failed save is only reported, and declining cancels the row edit; the edit controls are
    // reset in every case.
    if (dialogs().confirm(this, QStringLiteral("你确认保存吗"), QStringLiteral("保存设置"))) {
        if (auto st = ledger::storeStopLoss(*m_holdings, m_text[5]->text().toStdString()); !st)
            dialogs().inform(this, QString::fromStdString(st.error().message()), QStringLiteral("保存设置"));
    } else {
        m_holdings->cancel();
    }
    endStopLossEdit();
    showCurrent();
}

void AnalysisScreen::endStopLossEdit() {
    m_editing = false;
    m_text[5]->setReadOnly(true);
    m_setButton->setText(QStringLiteral("设置"));
}

// The chart surface keeps its picture and paints it whenever it is uncovered.
class FundChartScreen::Surface final : public QWidget {
public:
    explicit Surface(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Pictzjt")); }
    // The picture is rendered once per draw, so repaints only copy the stored image.
    void draw(const ledger::FundChartData& data) {
        m_picture = ledger::renderFundSurface(data, twips::kTwipsPerPixel);
        update();
    }
    const QImage& picture() const { return m_picture; }

protected:
    // The background is filled first so any area the image does not cover shows the screen colour.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kLightGrey);
        p.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

FundChartScreen::FundChartScreen(AppContext& context)
    : Screen(context, ScreenId::FundChart, QStringLiteral("资金图"), 11400, 6400, kLightGrey) {
    setObjectName(QStringLiteral("frmzjt"));
    const QFont font = screenFont(kSongTi, 10.5);
    auto* title = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("资 金 走 势 图"), 360, 60, 10300, 400,
                            screenFont(kSongTi, 15, true), kRed);
    title->setAlignment(Qt::AlignCenter);
    m_surface = new Surface(this);
    m_surface->setGeometry(twips::rect(360, 480, ledger::kFundSurfaceWidth, ledger::kFundSurfaceHeight));
    m_label5 = makeLabel(this, QStringLiteral("Label5"), QString(), 360, 5130, 1500, 300, font, kBlack);
    m_label6 = makeLabel(this, QStringLiteral("Label6"), QString(), 10080, 5130, 1200, 300, font, kBlack);
    // Each legend row pairs a coloured rule line with its caption. The line sits 120 twips below
    // the caption's top, so the 总资金 row at 5460 draws its line at 5580.
    const struct {
        int line;
        int label;
        const char* caption;
        std::uint32_t colour;
        double y;
    } legend[] = {{1, 2, "总资金", kRed, 5460}, {2, 3, "股票市值", kYellow, 5700}, {3, 4, "帐户现金", kBlue, 5940}};
    for (const auto& l : legend) {
        auto* line = new RuleLine(this, 8400, l.y + 120, 9000, l.y + 120, 2, l.colour);
        line->setObjectName(QStringLiteral("Line%1").arg(l.line));
        makeLabel(this, QStringLiteral("Label%1").arg(l.label), QString::fromUtf8(l.caption), 9120, l.y, 1500, 240,
                  font, kBlack);
    }
    auto* notice = makeLabel(this, QStringLiteral("Label7"),
                             QStringLiteral("注：资金走势图为参考功能，可能出现不可预见的问题。"),
                             360, 5460, 6000, 600, screenFont(kSongTi, 9), kNavy);
    notice->setWordWrap(true);
    auto* back = makeButton(this, QStringLiteral("Command1"), QStringLiteral("返   回"), 6600, 5640, 1215, 495,
                            screenFont(kSongTi, 12, true));
    connect(back, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::Analysis); });
}

// Shows today's date and the date 49 days earlier, which activated later hands to the chart data.
void FundChartScreen::load() {
    const std::string today = TodayText();
    m_label6->setText(QString::fromStdString(today));
    m_label5->setText(QString::fromStdString(ledger::daysBefore(today, 49)));
}

// The chart data starts from the dates shown in the labels. If opening or loading fails, the chart
// is still drawn with those dates and otherwise default data. On success the labels take the
// loaded dates.
void FundChartScreen::activated() {
    const std::string today = TodayText();
    ledger::FundChartData data;
    data.endDate = m_label6->text().toStdString();
    data.startDate = m_label5->text().toStdString();
    auto db = ledger::LedgerDb::open(context().appDir);
    if (!db) {
        dialogs().inform(this, QString::fromStdString(db.error().message()), QStringLiteral("帐务数据库"));
    } else if (auto loaded = ledger::loadFundChart(**db, today); !loaded) {
        dialogs().inform(this, QString::fromStdString(loaded.error().message()), QStringLiteral("帐务数据库"));
    } else {
        // The newest row's date (today when there is none) and the date 49 days before today.
        data = *loaded;
        m_label6->setText(QString::fromStdString(data.endDate));
        m_label5->setText(QString::fromStdString(data.startDate));
    }
    m_surface->draw(data);
}

}  // namespace hf
