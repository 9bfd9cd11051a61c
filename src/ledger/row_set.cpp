#include "ledger/row_set.h"

#include <algorithm>
#include <cctype>

#include "base/numbers.h"

namespace hf::ledger {
namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

std::string_view trim(std::string_view s) {
    const auto a = s.find_first_not_of(" \t\r\n");
    if (a == std::string_view::npos) return {};
    return s.substr(a, s.find_last_not_of(" \t\r\n") - a + 1);
}

// "gpclb" or "select * from gpclb" -> the table, else nothing.
const TableInfo* tableOfSource(std::string_view source) {
    const std::string s = lower(trim(source));
    constexpr std::string_view prefix = "select * from ";
    if (s.starts_with(prefix)) return findTable(trim(std::string_view(s).substr(prefix.size())));
    return findTable(s);
}

std::string selectSql(const TableInfo& t) {
    std::string sql = "SELECT rowid";
    for (const auto& c : t.columns) sql += std::string(", ") + c.name;
    return sql + " FROM " + t.name + " ORDER BY rowid";
}

}  // namespace

Result<std::unique_ptr<RowSet>> RowSet::open(LedgerDb& db, std::string_view source) {
    const TableInfo* table = tableOfSource(source);
    if (!table) return internalError("没有账务表 " + std::string(source));
    std::unique_ptr<RowSet> rs(new RowSet(db, *table));
    if (auto st = rs->requery(); !st) return st.error();
    RowSet* self = rs.get();
    rs->m_listener = db.addRollbackListener([self] { return self->requery(); });
    return rs;
}

RowSet::~RowSet() { m_db.removeRollbackListener(m_listener); }

std::int64_t RowSet::currentRowid() const { return hasCurrent() ? m_rows[static_cast<size_t>(m_pos)].rowid : 0; }

Status RowSet::requery() {
    auto rows = m_db.hasTable(m_table->name) ? m_db.query(selectSql(*m_table), {})
                                             : Result<std::vector<LedgerDb::Row>>(std::vector<LedgerDb::Row>{});
    if (!rows) return rows.error();
    std::int64_t oldRowid = hasCurrent() ? m_rows[static_cast<size_t>(m_pos)].rowid : 0;
    const bool wasEmpty = m_rows.empty();
    m_rows = std::move(*rows);
    m_pending = Pending::None;
    m_pendingValues.clear();
    if (m_rows.empty()) {
        m_pos = -1;
    } else if (wasEmpty || oldRowid == 0) {
        m_pos = 0;
    } else {
        const auto it = std::lower_bound(m_rows.begin(), m_rows.end(), oldRowid,
                                         [](const LedgerDb::Row& r, std::int64_t id) { return r.rowid < id; });
        m_pos = std::min<std::int64_t>(it - m_rows.begin(), count() - 1);
    }
    notifyRows();
    notifyCurrent();
    return success();
}

void RowSet::notifyCurrent() {
    if (m_changed) m_changed();
}

void RowSet::notifyRows() {
    if (m_rowsChanged) m_rowsChanged();
}

void RowSet::dropPending() {
    m_pending = Pending::None;
    m_pendingValues.clear();
    m_dirty.clear();
}

void RowSet::moveTo(std::int64_t index) {
    dropPending();
    m_pos = std::clamp<std::int64_t>(index, -1, count());
    notifyCurrent();
}

void RowSet::moveFirst() { moveTo(m_rows.empty() ? -1 : 0); }
void RowSet::moveLast() { moveTo(m_rows.empty() ? -1 : count() - 1); }
void RowSet::moveNext() { moveTo(m_pos + 1); }
void RowSet::movePrevious() { moveTo(m_pos - 1); }

int RowSet::columnIndex(std::string_view column) const {
    const std::string c = lower(column);
    for (size_t i = 0; i < m_table->columns.size(); ++i)
        if (c == m_table->columns[i].name) return static_cast<int>(i);
    return -1;
}

Value RowSet::value(std::string_view column) const {
    const int i = columnIndex(column);
    if (i < 0) return std::monostate{};
    if (m_pending != Pending::None) return m_pendingValues[static_cast<size_t>(i)];
    if (!hasCurrent()) return std::monostate{};
    return m_rows[static_cast<size_t>(m_pos)].values[static_cast<size_t>(i)];
}

void RowSet::addNew() {
    m_pending = Pending::New;
    m_pendingValues.clear();
    for (const auto& c : m_table->columns) {
        if (c.kind == ColumnKind::Text)
            m_pendingValues.emplace_back(std::string());
        else
            m_pendingValues.emplace_back(0.0);
    }
}

Status RowSet::edit() {
    if (!hasCurrent()) return internalError(std::string("账务表 ") + m_table->name + " 没有当前记录");
    m_pending = Pending::Edit;
    m_pendingValues = m_rows[static_cast<size_t>(m_pos)].values;
    m_dirty.assign(m_pendingValues.size(), false);
    return success();
}

Value RowSet::coerce(int column, const Value& value) const {
    if (isEmpty(value)) return value;
    if (m_table->columns[static_cast<size_t>(column)].kind == ColumnKind::Text) return textOf(value);
    return numberOf(value);
}

Status RowSet::set(std::string_view column, const Value& value) {
    if (m_pending == Pending::None) return internalError(std::string("账务表 ") + m_table->name + " 没有待保存的记录");
    const int i = columnIndex(column);
    if (i < 0) return internalError(std::string("账务表 ") + m_table->name + " 没有字段 " + std::string(column));
    m_pendingValues[static_cast<size_t>(i)] = coerce(i, value);
    if (m_pending == Pending::Edit) m_dirty[static_cast<size_t>(i)] = true;
    return success();
}

Status RowSet::update() {
    if (m_pending == Pending::None) return internalError(std::string("账务表 ") + m_table->name + " 没有待保存的记录");
    const auto& cols = m_table->columns;
    if (m_pending == Pending::New) {
        std::string sql = std::string("INSERT INTO ") + m_table->name + " (";
        std::string marks;
        for (size_t i = 0; i < cols.size(); ++i) {
            sql += (i ? ", " : "") + std::string(cols[i].name);
            marks += (i ? ", ?" : "?") + std::to_string(i + 1);
        }
        sql += ") VALUES (" + marks + ")";
        if (auto st = m_db.execute(sql, m_pendingValues); !st) return st;
        if (auto st = m_db.afterWrite(); !st) return st;
        const bool wasEmpty = m_rows.empty();
        m_rows.push_back({m_db.lastInsertRowid(), std::move(m_pendingValues)});
        dropPending();
        if (wasEmpty) m_pos = 0;
        notifyRows();
        notifyCurrent();
        return success();
    }
    auto& row = m_rows[static_cast<size_t>(m_pos)];
    std::string sql = std::string("UPDATE ") + m_table->name + " SET ";
    std::vector<Value> params;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (!m_dirty[i]) continue;
        params.push_back(m_pendingValues[i]);
        sql += (params.size() > 1 ? ", " : "") + std::string(cols[i].name) + " = ?" + std::to_string(params.size());
    }
    if (!params.empty()) {
        sql += " WHERE rowid = ?" + std::to_string(params.size() + 1);
        params.emplace_back(static_cast<double>(row.rowid));
        if (auto st = m_db.execute(sql, params); !st) return st;
        if (auto st = m_db.afterWrite(); !st) return st;
    }
    row.values = std::move(m_pendingValues);
    dropPending();
    notifyRows();
    notifyCurrent();
    return success();
}

void RowSet::cancel() {
    dropPending();
    notifyCurrent();
}

Status RowSet::deleteCurrent() {
    if (!hasCurrent()) return internalError(std::string("账务表 ") + m_table->name + " 没有当前记录");
    dropPending();
    const auto rowid = m_rows[static_cast<size_t>(m_pos)].rowid;
    if (auto st = m_db.execute(std::string("DELETE FROM ") + m_table->name + " WHERE rowid = ?1",
                               {static_cast<double>(rowid)});
        !st)
        return st;
    if (auto st = m_db.afterWrite(); !st) return st;
    m_rows.erase(m_rows.begin() + m_pos);
    notifyRows();
    notifyCurrent();
    return success();
}

}  // namespace hf::ledger
