#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "ledger/ledger_db.h"

namespace hf::ledger {

// All rows and columns of one ledger table in stored (insertion) order, with a current row.
// Position -1 stands before the first row, count() after the last; both at once when the
// table is empty. A pending new or edited row is held in memory until update() stores it;
// reads give its values, moving or cancel() drops it.
class RowSet final {
public:
    // source: a bare table name ("gpclb") or "select * from <table>".
    static Result<std::unique_ptr<RowSet>> open(LedgerDb& db, std::string_view source);
    ~RowSet();
    RowSet(const RowSet&) = delete;
    RowSet& operator=(const RowSet&) = delete;

    const TableInfo& table() const { return *m_table; }
    std::int64_t count() const { return static_cast<std::int64_t>(m_rows.size()); }
    std::int64_t position() const { return m_pos; }
    bool bof() const { return m_pos < 0 || m_rows.empty(); }
    bool eof() const { return m_pos >= count() || m_rows.empty(); }
    bool hasCurrent() const { return !bof() && !eof(); }

    void moveFirst();
    void moveLast();
    void moveNext();
    void movePrevious();
    // Moves to row index (0-based); out of range goes before the first / after the last row.
    void moveTo(std::int64_t index);

    // The current (or pending) row's column; nothing when there is no row or no value.
    Value value(std::string_view column) const;
    double number(std::string_view column) const { return numberOf(value(column)); }
    std::string text(std::string_view column) const { return textOf(value(column)); }
    // A stored row's column by index, for grids.
    const Value& cell(std::int64_t row, int column) const { return m_rows[static_cast<size_t>(row)].values[column]; }
    int columnIndex(std::string_view column) const;
    // A stored row's values in the column table's order.
    const std::vector<Value>& rowValues(std::int64_t row) const { return m_rows[static_cast<size_t>(row)].values; }
    // The stored rowid of the current row; 0 when there is none.
    std::int64_t currentRowid() const;

    enum class Pending { None, New, Edit };
    Pending pending() const { return m_pending; }
    // Begins a new row: numbers 0, texts empty.
    void addNew();
    // Begins editing the current row; an error when there is none.
    Status edit();
    // Sets a column of the pending row; numbers for number columns, text for text columns.
    Status set(std::string_view column, const Value& value);
    // Stores the pending row: a new row goes to the end, the current row stays where it was
    // (on an empty row set the new row becomes current). An edited row writes only the columns
    // that were set, so figures another writer changed meanwhile are not put back.
    Status update();
    void cancel();
    // Deletes the current row; the position then stands on the next row.
    Status deleteCurrent();

    // Reads the stored rows again, keeping the position where it still exists.
    Status requery();

    // Called whenever the current row changes (move, requery, delete, pending dropped).
    void setCurrentChanged(std::function<void()> callback) { m_changed = std::move(callback); }
    // Called when the rows themselves change (insert, delete, requery).
    void setRowsChanged(std::function<void()> callback) { m_rowsChanged = std::move(callback); }

private:
    RowSet(LedgerDb& db, const TableInfo& table) : m_db(db), m_table(&table) {}
    void dropPending();
    void notifyCurrent();
    void notifyRows();
    Value coerce(int column, const Value& value) const;

    LedgerDb& m_db;
    const TableInfo* m_table;
    std::vector<LedgerDb::Row> m_rows;
    std::int64_t m_pos = -1;
    Pending m_pending = Pending::None;
    std::vector<Value> m_pendingValues;
    std::vector<bool> m_dirty;  // columns set since edit() began
    std::function<void()> m_changed;
    std::function<void()> m_rowsChanged;
    int m_listener = 0;
};

}  // namespace hf::ledger
