#pragma once

#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "query/formula.h"
#include "query/formula_messages.h"
#include "query/formula_record.h"
#include "shell/screen.h"
#include "store/market.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hf {

struct ConditionControls;
class FormulaPanel;
struct ScreeningOutcome;
template <typename T>
class Result;
struct GroupControls;
class SentenceRow;

// The screening screen: one formula of up to fourteen conditions, read as sentences, the
// formula list with add, overwrite and delete, and the start of the screening run over the
// market chosen on the query screen. Its controls are built from the formula's control table.
// A second mode, 公式选股, puts a formula of the formula language in their place (FormulaPanel);
// the buttons then save, replace and run that formula.
class ScreeningScreen final : public Screen {
    Q_OBJECT
public:
    explicit ScreeningScreen(AppContext& context);

    // The market the runs go over.
    void receive(const std::any& arguments) override;
    void load() override;

    std::optional<Market> market() const { return m_market; }
    // The formula standing on the screen (number boxes read from the start of their text).
    Formula formula() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct ConditionWidgets {
        QCheckBox* check = nullptr;
        QRadioButton* greater = nullptr;
        QRadioButton* less = nullptr;
        QComboBox* left = nullptr;
        QComboBox* right = nullptr;
        QLineEdit* number = nullptr;
    };
    struct GroupWidgets {
        QRadioButton* total = nullptr;
        QRadioButton* consecutive = nullptr;
        QLineEdit* dayCount = nullptr;
    };

    void build();
    void buildHeading();
    void buildFormulaRow();
    void buildFrames();
    void buildCondition(const ConditionControls& entry);
    void buildSingleLine(const ConditionControls& entry);
    void buildGroupHead(const GroupControls& entry);
    void buildComparisonLine(const ConditionControls& entry);
    void buildPriceRatio(const ConditionControls& entry);
    void buildEdValueLine(const ConditionControls& entry);
    void buildSpareButtons();
    void buildWindowRow();
    void buildButtons();
    void connectControls();
    void placeCheck(SentenceRow& row, const ConditionControls& entry, double width);
    void placeComparison(SentenceRow& row, const ConditionControls& entry);
    void placeGroupCount(SentenceRow& row, const GroupControls& entry);

    void showFormula(const Formula& f);
    void selectFormula(int index);
    void addFormula();
    void overwriteFormula();
    void deleteFormula();
    void buildModeSwitch();
    void showMode(bool formulaMode);
    bool formulaMode() const;
    void startRun();
    void startFormulaRun();
    void openBacktest();
    // Hides the screen behind the wait window, runs, and opens the chart on the hits.
    void runAndShowHits(const std::function<Result<ScreeningOutcome>(Market)>& run);
    void fillSignalChoices(const std::vector<FormulaRecord>& records);
    void selectCurrentSignal();
    void refreshSignalChoices();
    void chooseSignal(int index);
    int signalItemOf(const std::string& name) const;
    void showRefusals(const std::vector<Error>& refusals);
    void showRefusals(const Error& refused) { showRefusals(eachRefusal(refused)); }
    bool refusedBeforeAsking(const Status& check);
    void tell(const FormulaNotice& message);
    bool ask(const FormulaNotice& question);
    bool numberLeft(QLineEdit* box);
    void dayCountLeft(QLineEdit* box);
    bool numbersReadable();

    std::array<ConditionWidgets, kConditionCount> m_conditions{};
    std::array<GroupWidgets, kGroupCount> m_groups{};
    std::array<QRadioButton*, 2> m_spare{};
    std::vector<QGroupBox*> m_frames;
    std::vector<QLineEdit*> m_numberBoxes;  // every box that holds a number, the window last
    QComboBox* m_list = nullptr;            // Combo15, the formula list
    QComboBox* m_signal = nullptr;          // Combo24, the signal formula (信号公式)
    QLineEdit* m_name = nullptr;            // Text2
    QLineEdit* m_window = nullptr;          // Text3
    FormulaRecord m_working;
    std::vector<QWidget*> m_conditionMode;  // what the 公式选股 mode hides
    FormulaPanel* m_panel = nullptr;
    QRadioButton* m_formulaMode = nullptr;  // Option2_1
    QLabel* m_hint = nullptr;               // Label2
    QPushButton* m_add = nullptr;           // 新增保存
    QPushButton* m_overwrite = nullptr;     // 编辑保存
    QPushButton* m_run = nullptr;           // 开始选股
    QPushButton* m_exit = nullptr;          // 退出
    QPushButton* m_delete = nullptr;        // 删除公式
    bool m_checking = false;
    std::optional<Market> m_market;  // none: a run finds nothing
};

}  // namespace hf
