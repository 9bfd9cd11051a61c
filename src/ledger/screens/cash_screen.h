#pragma once

#include <QPointer>
#include <memory>
#include <optional>

#include "ledger/ledger_db.h"
#include "ledger/ledger_rows.h"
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
    // The movement the boxes show: the entry's while one is open, else the grid's current row.
    const ledger::CashMovement* shownMovement() const;
    void reloadMovements();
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
    QPointer<ScreenRows<ledger::CashMovement>> m_movements;
    std::optional<ledger::CashMovement> m_newMovement;  // the entry's movement as it started
    QPointer<LedgerGrid> m_grid;
    QPointer<DataNavigator> m_navigatorBar;
    QLineEdit* m_balanceEdit = nullptr;  // Text1
    QLineEdit* m_dateEdit = nullptr;     // Text2
    QLineEdit* m_typeEdit = nullptr;     // Text3
    QLineEdit* m_amountEdit = nullptr;   // Text4
    QPushButton* m_depositButton = nullptr;
    QPushButton* m_withdrawButton = nullptr;
    QPushButton* m_saveButton = nullptr;
    QPushButton* m_abandonButton = nullptr;
    QPushButton* m_exitButton = nullptr;
    QLabel* m_reconcile = nullptr;
};

}  // namespace hf
