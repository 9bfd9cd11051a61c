#pragma once

#include <QWidget>
#include <filesystem>
#include <string>
#include <vector>

#include "base/result.h"
#include "formula/syntax_tree.h"
#include "store/formula_texts.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTableWidget;

namespace hf {

class Dialogs;

// The screening screen's second mode, 公式选股: the formula book's list, the formula's name, a
// text editor with the error of the text under it (its line and column), the table of the
// formula's parameters beside it (name, default, least, most) and the search window. The
// screen's buttons act on it while it is shown.
class FormulaPanel final : public QWidget {
    Q_OBJECT
public:
    FormulaPanel(QWidget* parent, std::filesystem::path appDir, Dialogs& dialogs);

    // Fills the list from the formula book.
    void load();
    // 新增保存, 编辑保存 and 删除公式 on the book; each tells the user what stopped it.
    void addFormula();
    void overwriteFormula();
    void deleteFormula();

    std::string text() const;
    // The parameters as the table shows them (refused with the row at fault).
    Result<std::vector<FormulaParameter>> parameters() const;
    // The editor's text compiled with the table's parameters at their defaults: what a run
    // from the screen uses.
    Result<CompiledFormula> compiled() const;
    void focusEditor();
    // The number in the window box, read from the start of its text.
    long long window() const;
    // The list item of the formula of that name; -1 when none.
    int listIndexOf(const std::string& name) const;
    // Tells the user a message under the panel's title.
    void tell(const std::string& message);

signals:
    // The formula book was changed (a formula added, replaced or deleted).
    void bookChanged();
    // The formula of that name was replaced by 编辑保存 (after bookChanged).
    void formulaReplaced(const QString& name);
    // 回测 was clicked: the editor's formula is to be backtested.
    void backtestRequested();

private:
    void select(int index);
    void recheck();
    void showParameters(const std::vector<FormulaParameter>& parameters);
    // The name, text and parameters of the panel as the book would keep them.
    Result<FormulaText> formula() const;
    bool ask(const std::string& message);
    std::string name() const;

    std::filesystem::path m_appDir;
    Dialogs& m_dialogs;
    QComboBox* m_list = nullptr;           // Combo25
    QLineEdit* m_name = nullptr;           // Text4
    QPlainTextEdit* m_editor = nullptr;    // Text5
    QTableWidget* m_parameters = nullptr;  // Grid3
    QLabel* m_error = nullptr;             // Label3
    QLineEdit* m_window = nullptr;         // Text6
};

}  // namespace hf
