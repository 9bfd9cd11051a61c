#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ledger/ledger_db.h"
#include "ledger/row_set.h"
#include "ledger/screens/ledger_widgets.h"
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
    void showStoredHoldings();
    void rereadCurrentHolding();
    void showReturn(std::optional<double> ratio);
    // Cash, profit, total assets and returns from the ledger as it is; with totals also the
    // investment and market value totals.
    void refreshOverview(bool totals);
    void exportTables();

    bool m_usable = false;
    bool m_editing = false;
    std::unique_ptr<ledger::LedgerDb> m_db;
    std::unique_ptr<ledger::RowSet> m_holdings;
    QPointer<BoundRowSet> m_bound;
    QPointer<LedgerGrid> m_grid;
    QPointer<DataNavigator> m_navigatorBar;
    QLineEdit* m_text[10] = {};                // Text1 .. Text9 at 1 .. 9
    std::map<std::string, double> m_realized;  // by code and market
    QLabel* m_label4 = nullptr;
    QLabel* m_label5 = nullptr;
    QLabel* m_label6 = nullptr;
    QLabel* m_label9 = nullptr;
    QPushButton* m_setButton = nullptr;
};

}  // namespace hf
