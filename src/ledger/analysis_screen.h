#pragma once

#include <QPointer>
#include <memory>

#include "ledger/ledger_db.h"
#include "ledger/ledger_widgets.h"
#include "ledger/row_set.h"
#include "shell/screen.h"

class QLabel;

namespace hf {

// frmtzfx, the investment analysis: the holdings valued at the newest stored close, the account
// overview, the stop-loss setting and the way to the fund trend chart.
class AnalysisScreen final : public Screen {
    Q_OBJECT
public:
    explicit AnalysisScreen(AppContext& context);
    ~AnalysisScreen() override;

    void load() override;
    void activated() override;

private:
    void runAnalysis();
    void stopLoss();
    void showCurrent();
    void endStopLossEdit();

    bool m_usable = false;
    bool m_editing = false;
    std::unique_ptr<ledger::LedgerDb> m_db;
    std::unique_ptr<ledger::RowSet> m_holdings;
    QPointer<BoundRowSet> m_bound;
    QPointer<LedgerGrid> m_grid;
    QPointer<DataNavigator> m_navigatorBar;
    QLineEdit* m_text[6] = {};  // Text1 .. Text5 at 1 .. 5
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label9 = nullptr;
    QPushButton* m_setButton = nullptr;
};

// frmzjt, the fund trend chart.
class FundChartScreen final : public Screen {
    Q_OBJECT
public:
    explicit FundChartScreen(AppContext& context);

    void load() override;
    void activated() override;

private:
    class Surface;
    Surface* m_surface = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
};

}  // namespace hf
