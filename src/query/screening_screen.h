#pragma once

#include <QPointer>
#include <array>

#include "query/condition_eval.h"
#include "query/formula_record.h"
#include "shell/screen.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace hf {

// The screening screen: one formula of up to fourteen conditions, read as sentences, the
// formula list with add and overwrite, and the start of the screening run over the market
// chosen on the query screen.
class ScreeningScreen final : public Screen {
    Q_OBJECT
public:
    explicit ScreeningScreen(AppContext& context);

    void load() override;

    // The screen's controls as the core reads them.
    FormulaInputs inputs() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void showInputs(const FormulaInputs& in);
    void selectFormula(int index);
    void addFormula();
    void overwriteFormula();
    void startRun();
    void numberChanged(int index);
    void dayCountLeft(int index);
    std::filesystem::path formulaPath();

    std::array<QCheckBox*, 15> m_checks{};
    std::array<QRadioButton*, 42> m_options{};
    std::array<QLineEdit*, 12> m_numbers{};
    std::array<QComboBox*, 24> m_combos{};  // Combo1 .. Combo23; [15] is the formula list
    QLineEdit* m_name = nullptr;             // Text2
    QLineEdit* m_window = nullptr;           // Text3
    FormulaRecord m_working;
    bool m_checking = false;
};

}  // namespace hf
