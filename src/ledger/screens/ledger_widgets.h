#pragma once

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QObject>
#include <QTableView>
#include <QWidget>
#include <functional>
#include <span>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/refusal.h"
#include "ledger/row_set.h"
#include "ledger/table_view.h"

class QLabel;
class QPushButton;

namespace hf {

class Dialogs;

// Turns a row set's notifications into Qt signals, so a grid, a navigator bar and the screen
// can all follow the current row. The screen destroys its grids, bars and bindings before the
// row sets they show.
class BoundRowSet final : public QObject {
    Q_OBJECT
public:
    BoundRowSet(ledger::RowSet& rows, QObject* parent);
    ~BoundRowSet() override;
    ledger::RowSet& rows() { return m_rows; }

signals:
    void currentChanged();
    void rowsChanged();

private:
    ledger::RowSet& m_rows;
};

// One grid column: heading, table column and how its value is shown.
struct GridColumn {
    QString heading;
    const char* column;                                   // nothing for a column derived from the row
    std::function<QString(const ledger::Value&)> format;  // plain text when empty
    // A value made from the whole row (by row index) instead of one stored column.
    std::function<ledger::Value(const ledger::RowSet&, std::int64_t)> derive = {};
    // The text colour of a value; the grid's own when empty or invalid.
    std::function<QColor(const ledger::Value&)> colour = {};
    // Numbers stand right-aligned so that their decimals line up.
    bool number = false;
    // A stored column's cell is the view's text of the whole stored row (as the export's is).
    const ledger::TableView* view = nullptr;
};

// The grid columns of a view's shown columns, in its order: caption and cell text as the
// column table gives them. The view must outlive the grid.
std::vector<GridColumn> gridColumns(const ledger::TableView& view, bool numbers = false);

// Read-only table model over the stored rows of a row set.
class RowSetModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    RowSetModel(BoundRowSet& bound, std::vector<GridColumn> columns, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    BoundRowSet& m_bound;
    std::vector<GridColumn> m_columns;
    std::vector<int> m_indexes;
};

// The data grid: shows a row set, cannot add, edit or delete rows, and moves the row set's
// current row when the user moves in it (and follows moves made elsewhere).
class LedgerGrid final : public QTableView {
    Q_OBJECT
public:
    LedgerGrid(QWidget* parent, BoundRowSet& bound, std::vector<GridColumn> columns);
    // Selects row index (0-based) as the user would.
    void selectRow(int row) { QTableView::selectRow(row); }
    // Each column as wide as its heading and its widest value (the grid scrolls sideways when
    // they do not fit), instead of all sharing the width: nothing is cut at any display scale.
    void fitColumnsToContents();

private:
    void followRowSet();
    BoundRowSet& m_bound;
    RowSetModel* m_model;
    bool m_syncing = false;
};

// The navigator bar: first, previous, next and last row of a row set, with its caption.
class DataNavigator final : public QWidget {
    Q_OBJECT
public:
    DataNavigator(QWidget* parent, BoundRowSet& bound, const QString& caption);
    // Asked before every move; a move happens only when it answers true (an entry in progress
    // asks the user first).
    void setGuard(std::function<bool()> guard) { m_guard = std::move(guard); }

private:
    BoundRowSet& m_bound;
    std::function<bool()> m_guard;
};

// A text box that reports when it loses the focus to another control of its window (not when
// a message box takes the focus).
class EntryBox final : public QLineEdit {
    Q_OBJECT
public:
    using QLineEdit::QLineEdit;

signals:
    void focusLost();

protected:
    void focusOutEvent(QFocusEvent* event) override;
};

// A use case's refusal in its message box, and a database failure (rolled back, nothing stored).
void showRefusal(Dialogs& dialogs, QWidget* parent, ledger::Refusal r);
// The same with its message filled in (a refusal that names a date or a reason).
void showRefusal(Dialogs& dialogs, QWidget* parent, ledger::Refusal r, const std::string& message);
void showFailure(Dialogs& dialogs, QWidget* parent, const Error& e);
template <typename T>
void showOutcome(Dialogs& dialogs, QWidget* parent, const Result<T>& out) {
    if (out.ok()) return;
    if (ledger::isRefusal(out)) {
        showRefusal(dialogs, parent, *ledger::refusalOf(out.error()), out.error().message());
    } else {
        showFailure(dialogs, parent, out.error());
    }
}

// Sets the text colour of a text box.
void setTextColour(QWidget* box, const QColor& colour);

// Display formats of the grids: a stored value as a grid shows it (nothing when empty).
QString shownText(ledger::CellFormat format, const ledger::Value& v);
QString plainText(const ledger::Value& v);
QString twoDecimals(const ledger::Value& v);
QString percentTwoDecimals(const ledger::Value& v);
// A price: at least two decimals, at most three (4.70, 4.285).
QString priceDecimals(const ledger::Value& v);
// Whole shares without decimals.
QString wholeNumber(const ledger::Value& v);
// Gains red, losses green, as Chinese investors read them; break-even black.
QColor gainColour(double amount);

}  // namespace hf
