#pragma once

#include <QAbstractTableModel>
#include <QLineEdit>
#include <QObject>
#include <QTableView>
#include <QWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

#include "ledger/ledger.h"
#include "ledger/ledger_db.h"
#include "ledger/ledger_rows.h"
#include "ledger/refusal.h"
#include "ledger/table_view.h"

class QLabel;
class QPushButton;

namespace hf {

class Dialogs;

// The rows a screen shows, with the current one; the grid, the navigator bar and the screen's
// boxes all follow it. Position -1 stands before the first row, count() after the last.
class ShownRows : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual int count() const = 0;
    // The row's values in its table's column order, for the grid's stored columns.
    virtual std::vector<ledger::Value> storedValues(int row) const = 0;
    int position() const { return m_position; }
    bool hasCurrent() const { return m_position >= 0 && m_position < count(); }

    // Moves to row index (0-based); out of range goes before the first / after the last row.
    void moveTo(int index);
    void moveFirst() { moveTo(count() > 0 ? 0 : -1); }
    void moveLast() { moveTo(count() > 0 ? count() - 1 : -1); }

signals:
    void currentChanged();
    void rowsChanged();

protected:
    // The rows were read again: the position goes to `index` and both signals go out.
    void rowsReplaced(int index);

private:
    int m_position = -1;
};

// The typed rows of one ledger table as a screen shows them, in stored (rowid) order.
template <typename Row>
class ScreenRows final : public ShownRows {
public:
    using ShownRows::ShownRows;
    int count() const override { return static_cast<int>(m_rows.size()); }
    std::vector<ledger::Value> storedValues(int row) const override { return ledger::storedValues(at(row)); }
    const Row& at(int row) const { return m_rows[static_cast<size_t>(row)]; }
    const Row* current() const { return hasCurrent() ? &at(position()) : nullptr; }

    // The rows read again from the ledger. The current row stays on the stored row it showed
    // (or the next one after it when that row is gone); the first row when none was current.
    void replace(std::vector<Row> rows) {
        const std::int64_t shown = hasCurrent() ? at(position()).rowid : 0;
        const bool wasEmpty = m_rows.empty();
        m_rows = std::move(rows);
        rowsReplaced(m_rows.empty() ? -1 : wasEmpty || shown == 0 ? 0 : indexFrom(shown));
    }

private:
    int indexFrom(std::int64_t rowid) const {
        int i = 0;
        while (i + 1 < count() && at(i).rowid < rowid) ++i;
        return i;
    }
    std::vector<Row> m_rows;
};

// One grid column: heading and how its value is shown.
struct GridColumn {
    QString heading;
    // A stored column: its cell is the view's text of the whole stored row (as the export's is).
    const ledger::TableView* view = nullptr;
    const ledger::ColumnInfo* stored = nullptr;
    // Otherwise a value made from the whole row (by row index), and its text (plain when empty).
    std::function<ledger::Value(int row)> derive = {};
    std::function<QString(const ledger::Value&)> format = {};
    // The text colour of a value; the grid's own when empty or invalid.
    std::function<QColor(const ledger::Value&)> colour = {};
    // Numbers stand right-aligned so that their decimals line up.
    bool number = false;
};

// The grid columns of a view's shown columns, in its order: caption and cell text as the
// column table gives them. The view must outlive the grid.
std::vector<GridColumn> gridColumns(const ledger::TableView& view, bool numbers = false);

// Read-only table model over the rows a screen shows.
class ShownRowsModel final : public QAbstractTableModel {
    Q_OBJECT
public:
    ShownRowsModel(ShownRows& rows, std::vector<GridColumn> columns, QObject* parent);
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    ShownRows& m_rows;
    std::vector<GridColumn> m_columns;
};

// The data grid: shows a screen's rows, cannot add, edit or delete them, and moves the current
// row when the user moves in it (and follows moves made elsewhere).
class LedgerGrid final : public QTableView {
    Q_OBJECT
public:
    LedgerGrid(QWidget* parent, ShownRows& rows, std::vector<GridColumn> columns);
    // Selects row index (0-based) as the user would.
    void selectRow(int row) { QTableView::selectRow(row); }
    // Each column as wide as its heading and its widest value (the grid scrolls sideways when
    // they do not fit), instead of all sharing the width: nothing is cut at any display scale.
    void fitColumnsToContents();

private:
    void followCurrentRow();
    ShownRows& m_rows;
    ShownRowsModel* m_model;
    bool m_syncing = false;
};

// The navigator bar: first, previous, next and last row of a screen's rows, with its caption.
class DataNavigator final : public QWidget {
    Q_OBJECT
public:
    DataNavigator(QWidget* parent, ShownRows& rows, const QString& caption);
    // Asked before every move; a move happens only when it answers true (an entry in progress
    // asks the user first).
    void setGuard(std::function<bool()> guard) { m_guard = std::move(guard); }

private:
    ShownRows& m_rows;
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
// An error a screen reports as it is (the ledger unreadable, a file not written): its sentence,
// titled by its entry in the refusal table, or by `title` when it has none.
void showError(Dialogs& dialogs, QWidget* parent, const Error& e, const QString& title);
// The same for an error of the ledger file, titled as the ledger's failures are.
void showLedgerError(Dialogs& dialogs, QWidget* parent, const Error& e);
template <typename T>
void showOutcome(Dialogs& dialogs, QWidget* parent, const Result<T>& out) {
    if (out.ok()) return;
    if (ledger::isRefusal(out)) {
        showRefusal(dialogs, parent, *ledger::refusalOf(out.error()), out.error().message());
    } else {
        showFailure(dialogs, parent, out.error());
    }
}

// The ledger opened as a screen loads or is shown. A failure is shown in its message box, titled
// as the ledger's failures are, and gives no ledger.
std::unique_ptr<ledger::LedgerDb> openLedgerOrReport(Dialogs& dialogs, QWidget* screen,
                                                     const std::filesystem::path& appDir);
// What a screen read from the ledger, or (its failure shown as the ledger's failures are) nothing.
template <typename T>
std::optional<T> readOrReport(Dialogs& dialogs, QWidget* screen, Result<T> read) {
    if (!read) {
        showLedgerError(dialogs, screen, read.error());
        return std::nullopt;
    }
    return std::move(*read);
}
// A ledger screen's first steps as it loads: the ledger opened into `db`, then what the screen
// shows read from it by `read` (a function of the open ledger). Either failure is shown as
// above and gives nothing; `db` stays empty when the ledger did not open.
template <typename Read>
auto openLedgerAndRead(Dialogs& dialogs, QWidget* screen, const std::filesystem::path& appDir,
                       std::unique_ptr<ledger::LedgerDb>& db, Read read) {
    using Rows = std::decay_t<decltype(*read(*db))>;
    db = openLedgerOrReport(dialogs, screen, appDir);
    if (!db) return std::optional<Rows>();
    return readOrReport(dialogs, screen, read(*db));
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
