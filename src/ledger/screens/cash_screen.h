#pragma once

#include <QPointer>
#include <memory>

#include "ledger/ledger_db.h"
#include "ledger/row_set.h"
#include "ledger/screens/ledger_widgets.h"
#include "shell/screen.h"

class QLabel;

namespace hf {

// frmzjgl, the cash records: deposits and withdrawals with the account balance.
class CashScreen final : public Screen {
    Q_OBJECT
public:
    explicit CashScreen(AppContext& context);
    ~CashScreen() override;

    void load() override;
    void activated() override;
    void closing() override;

    void ShowCashRecord();

private:
    void startEntry(bool deposit);
    void save();
    void abandon();
    void backToBrowse(bool moveFirst);
    void setState(bool entry);
    void showReconciliation();

    bool m_usable = false;
    bool m_deposit = true;
    bool m_entry = false;
    bool m_saving = false;
    std::unique_ptr<ledger::LedgerDb> m_db;
    std::unique_ptr<ledger::RowSet> m_movements;
    std::unique_ptr<ledger::RowSet> m_cash;
    QPointer<BoundRowSet> m_bound;
    QPointer<LedgerGrid> m_grid;
    QPointer<DataNavigator> m_navigatorBar;
    QLineEdit* m_text1 = nullptr;
    QLineEdit* m_text2 = nullptr;
    QLineEdit* m_text3 = nullptr;
    QLineEdit* m_text4 = nullptr;
    QPushButton* m_buttons[5] = {};
    QLabel* m_reconcile = nullptr;
};

}  // namespace hf
