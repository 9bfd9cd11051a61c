#include "ledger/screens/analysis_screen.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "base/numbers.h"
#include "ledger/ledger.h"
#include "ledger/ledger_error.h"
#include "ledger/ledger_reports.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/refusal.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

QString money(double v) { return QString::fromStdString(FormatFixed(v)); }
QString percent(const std::optional<double>& v) {
    return v ? QString::fromStdString(FormatFixed(*v * 100)) + QLatin1Char('%') : QStringLiteral("-");
}

std::string stockKey(const std::string& code, ledger::MarketChoice market) {
    return code + "|" + std::to_string(static_cast<int>(ledger::storedMarketNumber(market)));
}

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
    auto box = [&](int i, double x, double y, double w) {
        auto* b = new QLineEdit(frame);
        b->setObjectName(QStringLiteral("Text%1").arg(i));
        b->setGeometry(twips::rect(x, y, w, 330));
        b->setFont(font);
        b->setReadOnly(true);
        if (i != 5) b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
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

    // Beside the overview: floating and realized profit, total assets and the returns.
    const QFont small = screenFont(kSongTi, 10.5);
    struct ProfitBox {
        int label;
        const char* caption;
        int box;
        double x, labelWidth, boxWidth;
    };
    const ProfitBox profit[] = {{15, "浮动盈亏:", 6, 120, 1000, 1300},
                                {16, "已实现盈亏:", 7, 2460, 1150, 1300},
                                {17, "总资产:", 8, 4950, 800, 1500},
                                {18, "收益率:", 9, 7290, 800, 3370}};
    for (const auto& p : profit) {
        makeLabel(this, QStringLiteral("Label%1").arg(p.label), QString::fromUtf8(p.caption), p.x, 3480, p.labelWidth,
                  300, small, kBlack);
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("Text%1").arg(p.box));
        b->setGeometry(twips::rect(p.x + p.labelWidth, 3450, p.boxWidth, 330));
        b->setFont(small);
        b->setReadOnly(true);
        if (p.box != 9) b->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_text[p.box] = b;
    }
    auto* exportButton =
        makeButton(this, QStringLiteral("Command6"), QStringLiteral("导出表格"), 120, 5460, 1500, 495, font);
    connect(exportButton, &QPushButton::clicked, this, [this] { exportTables(); });
    connect(analyse, &QPushButton::clicked, this, [this] { runAnalysis(); });
    connect(m_setButton, &QPushButton::clicked, this, [this] { stopLoss(); });
    connect(exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
    connect(chart, &QPushButton::clicked, this, [this] {
        Navigator& nav = navigator();
        nav.replace(this, ScreenId::InvestMenu);
        nav.open(ScreenId::FundChart);
    });
}

AnalysisScreen::~AnalysisScreen() {
    delete m_grid;
    delete m_navigatorBar;
    delete m_bound;
}

void AnalysisScreen::load() {
    auto db = ledger::LedgerDb::open(context().appDir);
    if (!db) {
        dialogs().inform(this, QString::fromStdString(ledger::errorText(db.error())), QStringLiteral("账务数据库"));
        return;
    }
    m_db = std::move(*db);
    auto holdings = ledger::RowSet::open(*m_db, ledger::schema::holdings::kTable);
    auto account = ledger::findAccount(*m_db);
    if (!holdings || !account) {
        const Error e = !holdings ? holdings.error() : account.error();
        dialogs().inform(this, QString::fromStdString(ledger::errorText(e)), QStringLiteral("账务数据库"));
        return;
    }
    m_holdings = std::move(*holdings);
    m_usable = true;
    for (int i = 1; i <= 5; ++i) m_text[i]->setText(QString());
    if (*account) m_text[4]->setText(QString::fromStdString(FormatFixed((*account)->balance)));

    m_bound = new BoundRowSet(*m_holdings, this);
    auto* caption = makeLabel(this, QStringLiteral("DBGrid1Caption"), QStringLiteral("股票账户一览表"), 120, 480, 11340,
                              330, screenFont(kSongTi, 12, true), kBlack);
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    setBackground(caption, kSilver);
    const bool number = true;
    namespace h = ledger::schema::holdings;
    auto columns = gridColumns(ledger::views::kHoldingsGrid, number);
    columns.insert(
        columns.end(),
        {{QStringLiteral("浮动盈亏"), nullptr, twoDecimals,
          [](const ledger::RowSet& rows, std::int64_t row) -> ledger::Value {
              return ledger::numberOf(rows.cell(row, rows.columnIndex(h::kMarketValue))) -
                     ledger::numberOf(rows.cell(row, rows.columnIndex(h::kInvested)));
          },
          [](const ledger::Value& v) { return gainColour(ledger::numberOf(v)); }, number},
         {QString::fromUtf8(
              ledger::findColumn(ledger::schema::details::kColumns, ledger::schema::details::kRealized)->title),
          nullptr, twoDecimals,
          [this](const ledger::RowSet& rows, std::int64_t row) -> ledger::Value {
              const auto key =
                  stockKey(ledger::textOf(rows.cell(row, rows.columnIndex(h::kCode))),
                           ledger::marketOfStored(ledger::numberOf(rows.cell(row, rows.columnIndex(h::kMarket)))));
              const auto it = m_realized.find(key);
              return it == m_realized.end() ? 0.0 : it->second;
          },
          [](const ledger::Value& v) { return gainColour(ledger::numberOf(v)); }, number}});
    m_grid = new LedgerGrid(this, *m_bound, std::move(columns));
    m_grid->fitColumnsToContents();
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setGeometry(twips::rect(120, 810, 11340, 2610));
    m_grid->setFont(screenFont(kSongTi, 9.75));
    m_navigatorBar = new DataNavigator(this, *m_bound, QStringLiteral("Data1"));
    m_navigatorBar->setGeometry(twips::rect(360, 0, 2880, 360));
    connect(m_bound, &BoundRowSet::currentChanged, this, [this] {
        if (m_editing && m_holdings->pending() != ledger::RowSet::Pending::Edit) endStopLossEdit();
        showCurrent();
    });
    showCurrent();
}

void AnalysisScreen::activated() {
    if (!m_usable) {
        navigator().replace(this, ScreenId::InvestMenu);
        return;
    }
    if (m_holdings->count() > 0) {
        if (auto st = ledger::deleteEmptyHoldings(*m_db); !st)
            dialogs().inform(this, QString::fromStdString(ledger::errorText(st.error())), QStringLiteral("账务数据库"));
        showStoredHoldings();
    }
    // Whenever the screen is shown (back from the chart, after trades elsewhere) its figures are
    // those of the ledger now.
    refreshOverview(true);
}

void AnalysisScreen::showReturn(std::optional<double> ratio) {
    if (!ratio) return;
    const double q = *ratio;
    // Break-even in black: white would vanish on the white box.
    setTextColour(m_text[3], q > 1 ? kRed : q < 1 ? kBlue : kBlack);
    m_text[3]->setText(QString::fromStdString(FormatFixed((q - 1) * 100)) + QLatin1Char('%'));
}

void AnalysisScreen::refreshOverview(bool totals) {
    auto report = ledger::profitReport(*m_db, context().appDir);
    if (!report) {
        dialogs().inform(this, QString::fromStdString(ledger::errorText(report.error())), QStringLiteral("账务数据库"));
        return;
    }
    m_realized.clear();
    for (const auto& p : report->holdings) m_realized[stockKey(p.code, p.market)] += p.realized;
    m_text[4]->setText(money(report->cash));
    if (totals && !report->holdings.empty()) {
        m_text[1]->setText(money(report->invested));
        m_text[2]->setText(money(report->marketValue));
        if (report->invested > 0) showReturn(report->marketValue / report->invested);
    }
    for (auto [box, amount] : {std::pair{6, report->floating}, {7, report->realized}}) {
        m_text[box]->setText(money(amount));
        setTextColour(m_text[box], gainColour(amount));
    }
    m_text[8]->setText(money(report->totalAssets()));
    auto returns = ledger::periodReturns(*m_db);
    if (returns && !returns->empty())
        m_text[9]->setText(QStringLiteral("时间加权 %1，资金加权 %2")
                               .arg(percent(returns->front().twr), percent(returns->front().xirr)));
    if (m_grid) m_grid->viewport()->update();
}

// The four tables as CSV files into a folder the user chooses.
void AnalysisScreen::exportTables() {
    if (!m_usable) return;
    const QString folder = dialogs().openFolder(this, QStringLiteral("导出表格到"));
    if (folder.isEmpty()) return;
    const std::pair<ledger::ExportKind, const char*> files[] = {{ledger::ExportKind::Trades, "交易记录.csv"},
                                                                {ledger::ExportKind::Cash, "资金存取.csv"},
                                                                {ledger::ExportKind::Holdings, "股票账户.csv"},
                                                                {ledger::ExportKind::History, "资金走势.csv"}};
    for (const auto& [kind, name] : files) {
        const auto path = std::filesystem::path(folder.toStdString()) / name;
        if (auto st = ledger::exportTable(*m_db, kind, path); !st) {
            dialogs().inform(this, QString::fromStdString(ledger::errorText(st.error())), QStringLiteral("导出表格"));
            return;
        }
    }
    dialogs().inform(this, QStringLiteral("已导出交易记录、资金存取、股票账户和资金走势四个表格到 ") + folder,
                     QStringLiteral("导出表格"));
}

void AnalysisScreen::showCurrent() {
    namespace h = ledger::schema::holdings;
    const ledger::RowSet& rows = *m_holdings;
    m_label4->setText(QString::fromStdString(rows.text(h::kCode)));
    m_label5->setText(QString::fromStdString(rows.text(h::kName)));
    m_label6->setText(QString::fromStdString(rows.text(h::kClose)));
    m_label9->setText(QString::fromStdString(rows.text(h::kCostPrice)));
    if (!m_editing) m_text[5]->setText(QString::fromStdString(rows.text(h::kStopLoss)));
}

void AnalysisScreen::runAnalysis() {
    if (!m_usable) return;
    if (m_editing) {
        m_holdings->cancel();
        endStopLossEdit();
    }
    auto r = ledger::analyzeHoldings(*m_db, context().appDir, TodayText());
    if (!r) {
        dialogs().inform(this, QString::fromStdString(ledger::errorText(r.error())), QStringLiteral("分析数据"));
        return;
    }
    showStoredHoldings();
    m_text[1]->setText(money(r->investment));
    m_text[2]->setText(money(r->marketValue));
    showReturn(r->ratio);
    refreshOverview(false);
}

// The grid shows the stored holdings again, from the first.
void AnalysisScreen::showStoredHoldings() {
    if (auto st = m_holdings->requery(); !st)
        dialogs().inform(this, QString::fromStdString(ledger::errorText(st.error())), QStringLiteral("账务数据库"));
    m_holdings->moveFirst();
}

void AnalysisScreen::stopLoss() {
    if (!m_usable || !m_holdings->hasCurrent()) return;
    if (!m_editing) {
        if (!m_holdings->edit()) return;
        m_editing = true;
        m_setButton->setText(QStringLiteral("保存"));
        m_text[5]->setReadOnly(false);
        if (!(leadingNumber(m_text[5]->text().toStdString()) > 0))
            m_text[5]->setText(QString::fromStdString(m_holdings->text(ledger::schema::holdings::kCostPrice)));
        m_text[5]->setFocus();
        return;
    }
    // A stop-loss price that is not a number is refused and the edit stays open.
    if (!ledger::isDecimal(m_text[5]->text().trimmed().toStdString())) {
        showRefusal(dialogs(), this, ledger::Refusal::StopLossNotNumber);
        m_text[5]->setFocus();
        return;
    }
    if (dialogs().confirm(this, QStringLiteral("你确认保存吗"), QStringLiteral("保存设置"))) {
        // The typed price is taken before the edit is dropped: dropping it shows the stored one.
        const std::string typed = m_text[5]->text().toStdString();
        const auto rowid = m_holdings->currentRowid();
        m_holdings->cancel();
        if (auto st = ledger::storeStopLoss(*m_db, rowid, typed); !st)
            dialogs().inform(this, QString::fromStdString(ledger::errorText(st.error())), QStringLiteral("保存设置"));
        else
            rereadCurrentHolding();
    } else {
        m_holdings->cancel();
    }
    endStopLossEdit();
    showCurrent();
}

// The rows read again with the position kept, so the grid shows the stored stop-loss price.
void AnalysisScreen::rereadCurrentHolding() {
    if (auto st = m_holdings->requery(); !st)
        dialogs().inform(this, QString::fromStdString(ledger::errorText(st.error())), QStringLiteral("账务数据库"));
}

void AnalysisScreen::endStopLossEdit() {
    m_editing = false;
    m_text[5]->setReadOnly(true);
    m_setButton->setText(QStringLiteral("设置"));
}

}  // namespace hf
