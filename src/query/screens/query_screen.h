#pragma once

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <array>

#include "jump/screens/jump_popup.h"
#include "query/market_lists.h"
#include "shell/screen.h"

namespace hf {

// FRMSJCX "《禾丰》数据分析查询": market-wide lists in a chosen order, signal lists, the way
// into screening and back to the main menu.
class QueryScreen final : public Screen {
    Q_OBJECT
public:
    explicit QueryScreen(AppContext& context);

    // The sort title of the list the chart showed, for the export.
    void receive(const std::any& arguments) override;
    void load() override;

    // The order selected by the four option buttons.
    ListOrder selectedOrder() const;
    bool isBuilding() const { return m_building; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void marketList(Market market);
    void signalList(Market market);
    void enterScreening(Market market);
    void watchList();
    void exportList();
    void openJumped(const StockMatch& stock);
    // Runs a list build of a market with the buttons disabled and the wait notice shown,
    // writes the list and opens the chart on it, or reports an empty list with the message
    // given (no message when the market has no name table).
    void buildAndShow(Market market, const std::function<Result<std::vector<ResultRecord>>(const PerStock&)>& build,
                      const QString& emptyMessage);
    void setBuilding(bool building);

    using MarketButtons = std::array<QPushButton*, kMarketCount>;  // in the order of kMarkets

    std::array<QRadioButton*, 4> m_orderOptions{};  // Option1 .. Option4
    MarketButtons m_marketLists{};                  // 全部个股查询: Command4, 5, 8
    MarketButtons m_signalLists{};                  // 信号个股查询: Command7, 6, 9
    MarketButtons m_screening{};                    // 自设条件选股: Command1, 2, 10
    QPushButton* m_back = nullptr;                  // Command3
    QPushButton* m_watch = nullptr;
    QPushButton* m_export = nullptr;
    JumpPopup* m_jump = nullptr;
    QLabel* m_wait = nullptr;
    bool m_building = false;
    // The sort key's title of the list built last ("" without one), for its export.
    std::string m_listSortTitle;
};

}  // namespace hf
