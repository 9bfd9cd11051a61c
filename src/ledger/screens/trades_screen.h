#pragma once

#include <QPointer>
#include <array>
#include <memory>
#include <optional>

#include "ledger/corporate_action.h"
#include "ledger/fees.h"
#include "ledger/ledger_db.h"
#include "ledger/ledger_rows.h"
#include "ledger/market_choice.h"
#include "ledger/screens/ledger_widgets.h"
#include "shell/screen.h"

class QFrame;
class QKeyEvent;
class QRadioButton;

namespace hf {

class JumpPopup;
struct StockMatch;

// frmjygl, the trade records: all posted trades in a grid and the entry of one new buy or
// sell, posted to the trades, holdings and cash account in one transaction.
class TradesScreen final : public Screen {
    Q_OBJECT
public:
    explicit TradesScreen(AppContext& context);
    ~TradesScreen() override;

    void load() override;
    void activated() override;
    void closing() override;

    // What the open entry posts: a buy, a sell, or a bonus, dividend or rights issue.
    enum class EntryMode { None, Buy, Sell, Action };

    EntryMode entryMode() const { return m_entryMode; }
    ledger::MarketChoice tradeMarket() const { return m_tradeMarket; }

    void ShowTradeRecord();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildTitle();
    void buildEntryBoxes();
    void buildButtons();
    void buildActionRow();
    void buildMarketQuestion();
    void connectEntry();
    void buildJumpLists();
    void startEntry(EntryMode mode);
    // Asked by the navigator bar before a move: an entry in progress is dropped only when the
    // user agrees.
    bool leaveEntry();
    void refreshFeesAndTotal();
    void saveAction();
    void chooseAction(ledger::ActionKind kind);
    void showEntryCaptions(bool action);
    // The market chosen for the code now in the box; nothing lets the save look it up.
    ledger::MarketChoice marketForCode() const;
    // The side of a buy or sell entry; nothing for an action.
    std::optional<ledger::Side> entrySide() const;
    void save();
    void abandon();
    void endEntry();
    void finishSave(bool refused);
    void setState(bool entry, bool waiting);
    void checkDate();
    void lookupCode();
    void confirmMarket();
    // A stock chosen in the code box's jump list: its code, market and name, no question asked.
    void takeJumpedCode(const StockMatch& stock);
    // A stock chosen in the jump list typed outside an entry: its chart, which returns here.
    void openJumpedChart(const StockMatch& stock);
    void checkNumber(EntryBox* box, ledger::Refusal notNumber);
    // The trade the boxes show: the entry's while one is open, else the grid's current row.
    const ledger::Trade* shownTrade() const;
    void showTrade(const ledger::Trade& trade);
    // The entry boxes in the order of their names, Text1 to Text8.
    std::array<EntryBox*, 8> entryBoxes() const;

    bool m_usable = false;
    EntryMode m_entryMode = EntryMode::None;
    ledger::MarketChoice m_tradeMarket;
    bool m_entry = false;
    bool m_waiting = false;  // a code of both markets waits for the choice in Frame1
    bool m_checking = false;
    bool m_saving = false;
    QString m_suggestedFees;  // what the calculator last put into the fee box
    bool m_filling = false;
    QString m_marketCode;  // the code m_tradeMarket was found for
    QString m_jumpedCode;  // the code whose market the jump list settled (no lookup needed)
    QString m_shName;
    QString m_szName;
    std::unique_ptr<ledger::LedgerDb> m_db;
    QPointer<ScreenRows<ledger::Trade>> m_trades;
    std::optional<ledger::Trade> m_newTrade;  // the entry's trade as it started
    QPointer<LedgerGrid> m_grid;
    QPointer<DataNavigator> m_navigatorBar;
    EntryBox* m_dateEdit = nullptr;      // Text1
    EntryBox* m_codeEdit = nullptr;      // Text2
    EntryBox* m_quantityEdit = nullptr;  // Text3: shares, or the figure per 10 shares of an action
    EntryBox* m_priceEdit = nullptr;     // Text4: the price, or the rights price
    EntryBox* m_feesEdit = nullptr;      // Text5
    EntryBox* m_totalEdit = nullptr;     // Text6
    EntryBox* m_nameEdit = nullptr;      // Text7
    EntryBox* m_typeEdit = nullptr;      // Text8
    QPushButton* m_buy = nullptr;
    QPushButton* m_sell = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_abandon = nullptr;
    QPushButton* m_exit = nullptr;
    QFrame* m_marketFrame = nullptr;  // asks which market a code of both means
    QRadioButton* m_shanghaiOption = nullptr;
    QRadioButton* m_shenzhenOption = nullptr;
    QPushButton* m_action = nullptr;
    QFrame* m_actionFrame = nullptr;
    std::array<QRadioButton*, 3> m_actionOptions{};
    ledger::ActionKind m_actionKind = ledger::ActionKind::Bonus;
    JumpPopup* m_codeJump = nullptr;   // follows the code box during an entry
    JumpPopup* m_chartJump = nullptr;  // its own input, opened by typing outside an entry
};

}  // namespace hf
