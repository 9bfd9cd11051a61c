#pragma once

#include <optional>

#include "backtest/backtest.h"
#include "shell/screen.h"
#include "store/formula_texts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

namespace hf {

// The 回测 screen, opened from the screening screen's 公式选股 mode with the formula of its
// editor (with the parameters of its table): the market, the range and the hold periods, 开始回测 (停止回测 while it
// runs), the summary table and the picture of the cumulative mean returns of one hold period.
class BacktestScreen final : public Screen {
    Q_OBJECT
public:
    explicit BacktestScreen(AppContext& context);

    void receive(const std::any& arguments) override;
    void activated() override;

private:
    class Surface;
    void build();
    void runOrStop();
    void run();
    void showOutcome(const BacktestOutcome& outcome);
    void drawCurves();
    void setRunning(bool running);
    std::vector<Market> markets() const;

    QLabel* m_formulaText = nullptr;             // Label2
    QComboBox* m_market = nullptr;               // Combo1
    QLineEdit* m_from = nullptr;                 // Text1
    QLineEdit* m_to = nullptr;                   // Text2
    QLineEdit* m_holds = nullptr;                // Text3
    QPushButton* m_run = nullptr;                // Command1
    QPushButton* m_back = nullptr;               // Command2
    QLabel* m_status = nullptr;                  // Label3
    QTableWidget* m_table = nullptr;             // Grid1
    QComboBox* m_curveHold = nullptr;            // Combo2
    Surface* m_surface = nullptr;                // Picture1
    std::string m_formula;                       // the text the screen was opened with
    std::vector<FormulaParameter> m_parameters;  // its parameters at the run's values
    std::optional<BacktestOutcome> m_outcome;
    bool m_running = false;
    bool m_stop = false;
};

}  // namespace hf
