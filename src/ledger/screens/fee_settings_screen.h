#pragma once

#include <memory>

#include "ledger/ledger_db.h"
#include "shell/screen.h"

class QLineEdit;

namespace hf {

// The account's commission settings (rate and minimum per trade), reached from the investment
// menu. Stamp duty and transfer fee follow the dated market rules and are not settings.
class FeeSettingsScreen final : public Screen {
    Q_OBJECT
public:
    explicit FeeSettingsScreen(AppContext& context);
    ~FeeSettingsScreen() override;

    void load() override;
    void activated() override;

private:
    void save();

    bool m_usable = false;
    std::unique_ptr<ledger::LedgerDb> m_db;
    QLineEdit* m_rate = nullptr;
    QLineEdit* m_minimum = nullptr;
};

}  // namespace hf
