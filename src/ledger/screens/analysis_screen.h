#pragma once

#include <QPointer>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "ledger/ledger_db.h"
#include "ledger/ledger_rows.h"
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
    void reloadHoldings();
    void showReturn(std::optional<double> ratio);
    // Cash, profit, total assets and returns from the ledger as it is; with totals also the
    // investment and market value totals.
    void refreshOverview(bool totals);
    void exportTables();

    bool m_usable = false;
    std::unique_ptr<ledger::LedgerDb> m_db;
    QPointer<ScreenRows<ledger::Holding>> m_holdings;
    // The holding whose stop-loss price is being set; moving to another row drops the setting.
    std::optional<ledger::Holding> m_stopLossHolding;
    QPointer<LedgerGrid> m_grid;
    QPointer<DataNavigator> m_navigatorBar;
    std::map<std::string, double> m_realized;  // by code and market
    QLineEdit* m_investedEdit = nullptr;       // Text1: invested in the valued holdings
    QLineEdit* m_marketValueEdit = nullptr;    // Text2: their market value
    QLineEdit* m_returnEdit = nullptr;         // Text3: market value against invested, in %
    QLineEdit* m_cashEdit = nullptr;           // Text4
    QLineEdit* m_stopLossEdit = nullptr;       // Text5
    QLineEdit* m_floatingEdit = nullptr;       // Text6
    QLineEdit* m_realizedEdit = nullptr;       // Text7
    QLineEdit* m_totalAssetsEdit = nullptr;    // Text8
    QLineEdit* m_periodReturnsEdit = nullptr;  // Text9: time- and money-weighted returns
    QLabel* m_codeLabel = nullptr;             // Label4, of the current holding
    QLabel* m_nameLabel = nullptr;             // Label5
    QLabel* m_closeLabel = nullptr;            // Label6
    QLabel* m_costPriceLabel = nullptr;        // Label9
    QPushButton* m_setButton = nullptr;
};

}  // namespace hf
