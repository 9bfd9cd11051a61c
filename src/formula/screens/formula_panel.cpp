/*
 * Builds the formula panel's Qt controls at fixed twip positions and wires them together. Choosing
 * a list item loads that formula's name, parameters and text from the book under the app
 * directory. Each edit to the text or to the parameter table recompiles the formula and shows the
 * first error under the editor. The save and delete actions read the panel back into a
 * FormulaText, write it through the store, then reload the list and emit bookChanged. Messages and
 * confirmations go through the shared Dialogs under kTitle.
 */
#include "formula/screens/formula_panel.h"

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTableWidget>
#include <algorithm>

#include "base/numbers.h"
#include "formula/formula_library.h"
#include "formula/parameters.h"
#include "formula/screens/formula_panel_layout.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

// Both q overloads and s8 treat text as UTF-8, so the Chinese captions and formula names keep
// their characters both into and out of Qt.
QString q(const std::string& s) { return QString::fromStdString(s); }
QString q(const char* s) { return QString::fromUtf8(s); }
std::string s8(const QString& s) { return s.toStdString(); }

const QString kTitle = QStringLiteral("公式选股");

namespace L = formulaPanelLayout;

constexpr int kParameterRows = 8;  // rows shown empty for new parameters; more when a formula has more

// The function-local static builds the font on the first call and shares it among every control
// that uses rowFont.
const QFont& rowFont() {
    static const QFont font = screenFont(kSongTi, L::kRowPoints);
    return font;
}

}  // namespace

FormulaPanel::FormulaPanel(QWidget* parent, std::filesystem::path appDir, Dialogs& dialogs)
    : QWidget(parent), m_appDir(std::move(appDir)), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("FormulaPanel"));
    makeLabel(this, QString(), q(L::kListCaption), L::kListLabel, rowFont(), kBlack);
    m_list = new QComboBox(this);
    m_list->setObjectName(QStringLiteral("Combo25"));
    m_list->setFont(rowFont());
    m_list->setGeometry(twips::rect(L::kList));
    makeLabel(this, QString(), q(L::kNameCaption), L::kNameLabel, rowFont(), kBlack);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("Text4"));
    m_name->setFont(rowFont());
    m_name->setGeometry(twips::rect(L::kName));
    const QFont buttonFont = screenFont(kSongTi, L::kRowPoints, true);
    auto* remove = makeButton(this, q(L::kDeleteName), q(L::kDeleteCaption), L::kDelete, buttonFont);
    setButtonColour(remove, kPeach);
    m_editor = new QPlainTextEdit(this);
    m_editor->setObjectName(QStringLiteral("Text5"));
    m_editor->setFont(screenFont(kSongTi, L::kEditorPoints));
    m_editor->setGeometry(twips::rect(L::kEditor));
    m_editor->setPlaceholderText(QStringLiteral("例如：CROSS(MA(C,5),MA(C,20)) AND V>2*MA(V,5)"));
    // The four columns match the four header labels set just below: name, default, least and most.
    m_parameters = new QTableWidget(kParameterRows, 4, this);
    m_parameters->setObjectName(QStringLiteral("Grid3"));
    m_parameters->setFont(rowFont());
    m_parameters->setGeometry(twips::rect(L::kParameters));
    m_parameters->setHorizontalHeaderLabels(
        {QStringLiteral("参数"), QStringLiteral("缺省"), QStringLiteral("最小"), QStringLiteral("最大")});
    m_parameters->verticalHeader()->hide();
    m_parameters->verticalHeader()->setDefaultSectionSize(twips::px(L::kParameterRowHeight));
    m_parameters->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_error = makeLabel(this, QStringLiteral("Label3"), QString(), L::kError, rowFont(), kDarkRed);
    makeLabel(this, QString(), q(L::kWindowBeforeCaption), L::kWindowBefore, rowFont(), kBlack);
    // The search window starts at one day.
    m_window = new QLineEdit(QStringLiteral("1"), this);
    m_window->setObjectName(QStringLiteral("Text6"));
    m_window->setFont(rowFont());
    m_window->setGeometry(twips::rect(L::kWindow));
    makeLabel(this, QString(), q(L::kWindowAfterCaption), L::kWindowAfter, rowFont(), kBlack);

    // 回测: the screen showing the panel opens the backtest of the editor's formula.
    auto* backtest = makeButton(this, q(L::kBacktestName), q(L::kBacktestCaption), L::kBacktest, buttonFont);
    setButtonColour(backtest, kPeach);
    connect(backtest, &QPushButton::clicked, this, &FormulaPanel::backtestRequested);

    // activated fires only when the user picks an item, not on setCurrentIndex. So the reselection
    // done by load, addFormula and overwriteFormula leaves the editor as it is.
    connect(m_list, qOverload<int>(&QComboBox::activated), this, [this](int index) { select(index); });
    connect(m_editor, &QPlainTextEdit::textChanged, this, [this] { recheck(); });
    connect(m_parameters, &QTableWidget::cellChanged, this, [this] { recheck(); });
    connect(remove, &QPushButton::clicked, this, [this] { deleteFormula(); });
}

void FormulaPanel::load() {
    m_list->clear();
    auto all = listAllFormulas(m_appDir);
    // On a read failure the list stays empty after the clear above.
    if (!all) {
        tell(all.error().message());
        return;
    }
    // The built-in formulas follow the book's, marked: they can be read and saved under a new
    // name (an editable copy), not replaced or deleted. Each item keeps its formula's name.
    for (const ListedFormula& f : *all)
        m_list->addItem(q(f.builtin ? f.formula.name + "（内置）" : f.formula.name), q(f.formula.name));
    // No item is shown as chosen until the user picks one.
    m_list->setCurrentIndex(-1);
}

// findData returns -1 when no item carries that name.
int FormulaPanel::listIndexOf(const std::string& name) const { return m_list->findData(q(name)); }

void FormulaPanel::select(int index) {
    if (index < 0) return;
    auto found = findFormulaText(m_appDir, s8(m_list->itemData(index).toString()));
    if (!found) {
        tell(found.error().message());
        return;
    }
    m_name->setText(q(found->name));
    showParameters(found->parameters);
    m_editor->setPlainText(q(found->text));
}

void FormulaPanel::showParameters(const std::vector<FormulaParameter>& parameters) {
    // Filling the cells would emit cellChanged once per cell. The blocker stops those signals, and
    // recheck runs once at the end instead.
    const QSignalBlocker quiet(m_parameters);
    const auto rows = parameterCells(parameters);
    m_parameters->clearContents();
    // There is always at least one blank row after the last parameter. For example, 3 parameters
    // give 8 rows, and 8 parameters give 9 rows.
    m_parameters->setRowCount(std::max(kParameterRows, static_cast<int>(rows.size()) + 1));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            m_parameters->setItem(static_cast<int>(r), static_cast<int>(c), new QTableWidgetItem(q(rows[r][c])));
    recheck();
}

Result<std::vector<FormulaParameter>> FormulaPanel::parameters() const {
    // Every table row is read, blank ones included. Cells without an item stay empty strings, and
    // parametersFromCells judges the whole grid.
    std::vector<ParameterCells> rows(static_cast<std::size_t>(m_parameters->rowCount()));
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (std::size_t c = 0; c < rows[r].size(); ++c)
            if (const QTableWidgetItem* item = m_parameters->item(static_cast<int>(r), static_cast<int>(c)))
                rows[r][c] = s8(item->text());
    return parametersFromCells(rows);
}

Result<CompiledFormula> FormulaPanel::compiled() const {
    auto p = parameters();
    // A parameter error is reported before the text is compiled.
    if (!p) return p.error();
    // The panel's own name is passed so the parser can refuse a formula that refers back to
    // itself.
    const FormulaReferences references = bookReferences(m_appDir, name());
    return checkedFormula(text(), *p, &references);
}

Result<FormulaText> FormulaPanel::formula() const {
    auto p = parameters();
    // Only the parameters are checked here; the text goes in as typed.
    if (!p) return p.error();
    return FormulaText{name(), text(), std::move(*p)};
}

void FormulaPanel::recheck() {
    // Empty or blank-only text clears the error line instead of showing a compile error.
    if (normalizedFormulaText(text()).empty()) {
        m_error->clear();
        return;
    }
    auto checked = compiled();
    m_error->setText(checked ? QString() : q(checked.error().message()));
}

void FormulaPanel::focusEditor() { m_editor->setFocus(); }

std::string FormulaPanel::text() const { return s8(m_editor->toPlainText()); }
std::string FormulaPanel::name() const { return s8(m_name->text().trimmed()); }
long long FormulaPanel::window() const { return static_cast<long long>(leadingNumber(s8(m_window->text()))); }

void FormulaPanel::tell(const std::string& message) { m_dialogs.inform(this, q(message), kTitle); }
bool FormulaPanel::ask(const std::string& message) { return m_dialogs.confirm(this, q(message), kTitle); }

void FormulaPanel::addFormula() {
    // The name is taken before load clears the list, so the new item can be found again
    // afterwards.
    const std::string n = name();
    auto f = formula();
    if (!f) return tell(f.error().message());
    // The last argument is false here and true in overwriteFormula.
    if (auto s = saveFormulaText(m_appDir, *f, false); !s) return tell(s.error().message());
    load();
    emit bookChanged();
    m_list->setCurrentIndex(listIndexOf(n));
}

void FormulaPanel::overwriteFormula() {
    const std::string n = name();
    // The list includes the built-in formulas, so a built-in name also passes this check.
    if (listIndexOf(n) < 0) return tell("没有名为“" + n + "”的公式，请用“新增保存”");
    auto f = formula();
    if (!f) return tell(f.error().message());
    // Unlike addFormula, a replacement must compile before the user is asked to confirm it.
    if (auto checked = compiled(); !checked) return tell(checked.error().message());
    if (!ask("用编辑框中的公式替换“" + n + "”吗？")) return;
    if (auto s = saveFormulaText(m_appDir, *f, true); !s) return tell(s.error().message());
    load();
    emit bookChanged();
    // Emitted after bookChanged, so listeners see the reloaded book first.
    emit formulaReplaced(q(n));
    m_list->setCurrentIndex(listIndexOf(n));
}

void FormulaPanel::deleteFormula() {
    const std::string n = name();
    if (listIndexOf(n) < 0) return tell("没有名为“" + n + "”的公式");
    if (!ask("删除公式“" + n + "”吗？")) return;
    if (auto s = deleteFormulaText(m_appDir, n); !s) return tell(s.error().message());
    m_name->clear();
    m_editor->clear();
    // This resets the table to blank rows and rechecks. Because the editor is now empty, the error
    // line is cleared.
    showParameters({});
    load();
    emit bookChanged();
}

}  // namespace hf
