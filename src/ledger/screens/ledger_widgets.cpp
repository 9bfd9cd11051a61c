#include "ledger/screens/ledger_widgets.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <cmath>

#include "base/numbers.h"
#include "ledger/cell_text.h"
#include "ledger/posting.h"
#include "shell/dialogs.h"
#include "shell/render/palette.h"

namespace hf {

BoundRowSet::BoundRowSet(ledger::RowSet& rows, QObject* parent) : QObject(parent), m_rows(rows) {
    m_rows.setCurrentChanged([this] { emit currentChanged(); });
    m_rows.setRowsChanged([this] { emit rowsChanged(); });
}

BoundRowSet::~BoundRowSet() = default;

QString shownText(ledger::CellFormat format, const ledger::Value& v) {
    return QString::fromStdString(ledger::cellText(format, v, true));
}

std::vector<GridColumn> gridColumns(const ledger::TableView& view, bool numbers) {
    std::vector<GridColumn> out;
    const auto titles = ledger::shownTitles(view);
    const auto columns = ledger::shownColumns(view);
    for (size_t i = 0; i < columns.size(); ++i) {
        // Only numbers that read as amounts, prices or shares line up on the right.
        const bool number = numbers && columns[i]->kind == ledger::ColumnKind::Number;
        out.push_back({QString::fromStdString(titles[i]), columns[i]->name, nullptr, {}, {}, number, &view});
    }
    return out;
}

RowSetModel::RowSetModel(BoundRowSet& bound, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_bound(bound), m_columns(std::move(columns)) {
    for (const auto& c : m_columns) m_indexes.push_back(c.column ? m_bound.rows().columnIndex(c.column) : -1);
    connect(&m_bound, &BoundRowSet::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int RowSetModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_bound.rows().count());
}

int RowSetModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

QVariant RowSetModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& c = m_columns[static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (c.number ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole) return {};
    const int stored = m_indexes[static_cast<size_t>(index.column())];
    if (c.view && c.column) {
        const auto* column = ledger::findColumn(c.view->columns, c.column);
        if (role == Qt::ForegroundRole || !column) return {};
        return QString::fromStdString(ledger::shownCell(*c.view, *column, m_bound.rows().rowValues(index.row())));
    }
    const ledger::Value v = c.derive      ? c.derive(m_bound.rows(), index.row())
                            : stored >= 0 ? m_bound.rows().cell(index.row(), stored)
                                          : ledger::Value{};
    if (role == Qt::ForegroundRole) {
        if (!c.colour) return {};
        const QColor colour = c.colour(v);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    return c.format ? c.format(v) : plainText(v);
}

QVariant RowSetModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    if (orientation == Qt::Horizontal) return m_columns[static_cast<size_t>(section)].heading;
    return {};
}

LedgerGrid::LedgerGrid(QWidget* parent, BoundRowSet& bound, std::vector<GridColumn> columns)
    : QTableView(parent), m_bound(bound), m_model(new RowSetModel(bound, std::move(columns), this)) {
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(20);
    verticalHeader()->setFixedWidth(16);
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (m_syncing || !current.isValid()) return;
        if (current.row() != m_bound.rows().position()) m_bound.rows().moveTo(current.row());
    });
    connect(&m_bound, &BoundRowSet::currentChanged, this, [this] { followRowSet(); });
    connect(&m_bound, &BoundRowSet::rowsChanged, this, [this] {
        // The model was reset: the selection model is the same, select the current row again.
        followRowSet();
    });
    followRowSet();
}

void LedgerGrid::fitColumnsToContents() {
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

void LedgerGrid::followRowSet() {
    m_syncing = true;
    const auto& rows = m_bound.rows();
    if (rows.hasCurrent()) {
        const QModelIndex index = m_model->index(static_cast<int>(rows.position()), 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

DataNavigator::DataNavigator(QWidget* parent, BoundRowSet& bound, const QString& caption)
    : QWidget(parent), m_bound(bound) {
    setObjectName(QStringLiteral("Data1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, palette::kSilver);
    setPalette(pal);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    auto add = [&](const char* name, const QString& text, std::function<void(ledger::RowSet&)> move) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(22);
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, move] {
            if (m_guard && !m_guard()) return;
            move(m_bound.rows());
        });
        return b;
    };
    layout->addWidget(add("First", QStringLiteral("|◀"), [](ledger::RowSet& r) { r.moveFirst(); }));
    layout->addWidget(add("Previous", QStringLiteral("◀"), [](ledger::RowSet& r) {
        if (r.position() > 0)
            r.movePrevious();
        else
            r.moveFirst();
    }));
    auto* label = new QLabel(caption, this);
    label->setObjectName(QStringLiteral("Caption"));
    label->setAlignment(Qt::AlignCenter);
    label->setAutoFillBackground(true);
    QPalette lp = label->palette();
    lp.setColor(QPalette::Window, palette::kWhite);
    label->setPalette(lp);
    layout->addWidget(label, 1);
    layout->addWidget(add("Next", QStringLiteral("▶"), [](ledger::RowSet& r) {
        if (r.position() + 1 < r.count())
            r.moveNext();
        else
            r.moveLast();
    }));
    layout->addWidget(add("Last", QStringLiteral("▶|"), [](ledger::RowSet& r) { r.moveLast(); }));
}

void EntryBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    if (event->reason() == Qt::ActiveWindowFocusReason || event->reason() == Qt::PopupFocusReason) return;
    emit focusLost();
}

void showRefusal(Dialogs& dialogs, QWidget* parent, ledger::Refusal r, const std::string& message) {
    dialogs.inform(parent, QString::fromStdString(message), QString::fromStdString(ledger::refusalTitle(r)));
}

void showRefusal(Dialogs& dialogs, QWidget* parent, ledger::Refusal r) {
    dialogs.inform(parent, QString::fromStdString(ledger::refusalMessage(r)),
                   QString::fromStdString(ledger::refusalTitle(r)));
}

void showFailure(Dialogs& dialogs, QWidget* parent, const Error& e) {
    dialogs.inform(
        parent, QStringLiteral("数据库出错，本次记录没有保存：") + QString::fromStdString(ledger::failureSentence(e)),
        QStringLiteral("错误"));
}

void setTextColour(QWidget* box, const QColor& colour) {
    QPalette pal = box->palette();
    pal.setColor(QPalette::Text, colour);
    pal.setColor(QPalette::WindowText, colour);
    box->setPalette(pal);
}

QString plainText(const ledger::Value& v) { return shownText(ledger::CellFormat::AsStored, v); }
QString twoDecimals(const ledger::Value& v) { return shownText(ledger::CellFormat::Amount, v); }
QString priceDecimals(const ledger::Value& v) { return shownText(ledger::CellFormat::Price, v); }
QString wholeNumber(const ledger::Value& v) { return shownText(ledger::CellFormat::Whole, v); }

QColor gainColour(double amount) {
    if (amount > 0) return palette::kRed;
    if (amount < 0) return palette::kGreen;
    return palette::kBlack;
}

QString percentTwoDecimals(const ledger::Value& v) { return shownText(ledger::CellFormat::Percent, v); }

}  // namespace hf
