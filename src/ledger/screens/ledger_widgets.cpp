/*
 * Gives the ledger screens their shared pieces: the current-row state that grids, navigator bars
 * and boxes follow; a read-only table model and grid over it; the navigator bar; a text box that
 * reports losing focus; and helpers that show refusals and failures and format values. ShownRows
 * holds the one current position. The grid and the navigator change it only through moveTo,
 * moveFirst and moveLast, and follow it through its currentChanged and rowsChanged signals. The
 * grid uses m_syncing so that the selection changes it makes itself do not echo back into the
 * rows.
 */
#include "ledger/screens/ledger_widgets.h"

#include <QFocusEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "ledger/cell_text.h"
#include "ledger/posting.h"
#include "ledger/screens/ledger_widgets_layout.h"
#include "shell/dialogs.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"

namespace hf {
namespace {

namespace L = ledger::widgetsLayout;

}  // namespace

// The clamp leaves before-first and after-last as the only positions outside the rows. With 3
// rows, moveTo(7) gives 3 and moveTo(-5) gives -1. currentChanged goes out even when the position
// is unchanged.
void ShownRows::moveTo(int index) {
    m_position = std::clamp(index, -1, count());
    emit currentChanged();
}

// The index is taken as given, without clamping. rowsChanged goes first, so the model has reset
// before the second followCurrentRow reselects the row on currentChanged.
void ShownRows::rowsReplaced(int index) {
    m_position = index;
    emit rowsChanged();
    emit currentChanged();
}

QString shownText(ledger::CellFormat format, const ledger::Value& v) {
    return QString::fromStdString(ledger::cellText(format, v, true));
}

// Titles are indexed by the columns' index, so both lists must have the same length.
std::vector<GridColumn> gridColumns(const ledger::TableView& view, bool numbers) {
    std::vector<GridColumn> out;
    const auto titles = ledger::shownTitles(view);
    const auto columns = ledger::shownColumns(view);
    for (size_t i = 0; i < columns.size(); ++i) {
        // Only numbers that read as amounts, prices or shares line up on the right.
        const bool number = numbers && columns[i]->kind == ledger::ColumnKind::Number;
        // Every column made here is a stored one: view and stored are set and derive, format and
        // colour are left empty, so the model shows it through ledger::shownCell.
        out.push_back({QString::fromStdString(titles[i]), &view, columns[i], {}, {}, {}, number});
    }
    return out;
}

ShownRowsModel::ShownRowsModel(ShownRows& rows, std::vector<GridColumn> columns, QObject* parent)
    : QAbstractTableModel(parent), m_rows(rows), m_columns(std::move(columns)) {
    // Any replacement of the rows resets the whole model; rows are never inserted or removed one
    // by one.
    connect(&m_rows, &ShownRows::rowsChanged, this, [this] {
        beginResetModel();
        endResetModel();
    });
}

int ShownRowsModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_rows.count(); }

int ShownRowsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(m_columns.size());
}

// Alignment is answered for every column, whatever its kind. Stored columns take their text from
// the view over the row's whole stored values and keep the grid's own colour. Other columns
// compute their value once per call and use it either for the colour or for the text, which falls
// back to plainText when format is empty.
QVariant ShownRowsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    const auto& c = m_columns[static_cast<size_t>(index.column())];
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::AlignVCenter | (c.number ? Qt::AlignRight : Qt::AlignLeft));
    if (role != Qt::DisplayRole && role != Qt::ForegroundRole) return {};
    if (c.view && c.stored) {
        if (role == Qt::ForegroundRole) return {};
        return QString::fromStdString(ledger::shownCell(*c.view, *c.stored, m_rows.storedValues(index.row())));
    }
    // A column with neither a stored column nor derive shows an empty Value.
    const ledger::Value v = c.derive ? c.derive(index.row()) : ledger::Value{};
    if (role == Qt::ForegroundRole) {
        if (!c.colour) return {};
        const QColor colour = c.colour(v);
        // An invalid colour from the column's function means the grid's default colour, given to
        // Qt as an empty QVariant.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    return c.format ? c.format(v) : plainText(v);
}

QVariant ShownRowsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (role != Qt::DisplayRole) return {};
    // Rows get no header text; only horizontal sections carry a heading.
    if (orientation == Qt::Horizontal) return m_columns[static_cast<size_t>(section)].heading;
    return {};
}

LedgerGrid::LedgerGrid(QWidget* parent, ShownRows& rows, std::vector<GridColumn> columns)
    : QTableView(parent), m_rows(rows), m_model(new ShownRowsModel(rows, std::move(columns), this)) {
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->setDefaultSectionSize(twips::px(L::kGridRowHeight));
    verticalHeader()->setFixedWidth(twips::px(L::kGridRowHeaderWidth));
    horizontalHeader()->setHighlightSections(false);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    // A user move in the grid is passed on to the rows. m_syncing drops the changes that
    // followCurrentRow makes itself, and a row equal to the current position is not passed on, so
    // selection and currentChanged cannot feed each other in a loop.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        if (m_syncing || !current.isValid()) return;
        if (current.row() != m_rows.position()) m_rows.moveTo(current.row());
    });
    connect(&m_rows, &ShownRows::currentChanged, this, [this] { followCurrentRow(); });
    connect(&m_rows, &ShownRows::rowsChanged, this, [this] {
        // The model was reset: the selection model is the same, select the current row again.
        followCurrentRow();
    });
    // Selects the rows' current position as soon as the grid exists, because no signal has come
    // yet.
    followCurrentRow();
}

void LedgerGrid::fitColumnsToContents() {
    // Content-sized sections replace the stretch set in the constructor, and the last column no
    // longer fills the leftover width.
    horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    horizontalHeader()->setStretchLastSection(false);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setTextElideMode(Qt::ElideNone);
}

// Runs on every currentChanged and rowsChanged. With no current row (position -1 or count()), only
// the selection is cleared; the selection model's current index is not reset.
void LedgerGrid::followCurrentRow() {
    m_syncing = true;
    if (m_rows.hasCurrent()) {
        const QModelIndex index = m_model->index(m_rows.position(), 0);
        selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        scrollTo(index);
    } else {
        selectionModel()->clearSelection();
    }
    m_syncing = false;
}

DataNavigator::DataNavigator(QWidget* parent, ShownRows& rows, const QString& caption) : QWidget(parent), m_rows(rows) {
    setObjectName(QStringLiteral("Data1"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, palette::kSilver);
    setPalette(pal);
    auto* layout = new QHBoxLayout(this);
    const int border = twips::px(L::kNavigatorBorder);
    layout->setContentsMargins(border, border, border, border);
    layout->setSpacing(0);
    // A move is skipped when a guard is set and answers false; with no guard every move goes
    // through. NoFocus keeps the focus where it was when a button is clicked.
    auto add = [&](const char* name, const QString& text, std::function<void(ShownRows&)> move) {
        auto* b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        b->setFixedWidth(twips::px(L::kNavigatorButtonWidth));
        b->setFocusPolicy(Qt::NoFocus);
        connect(b, &QPushButton::clicked, this, [this, move] {
            if (m_guard && !m_guard()) return;
            move(m_rows);
        });
        return b;
    };
    layout->addWidget(add("First", QStringLiteral("|◀"), [](ShownRows& r) { r.moveFirst(); }));
    // From position 0 or before, Previous goes to the first row, or to -1 when there are no rows.
    // At 0 it stays at 0 rather than moving before the first row.
    layout->addWidget(add("Previous", QStringLiteral("◀"), [](ShownRows& r) {
        if (r.position() > 0)
            r.moveTo(r.position() - 1);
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
    // At the last row or beyond it, Next goes to the last row. With 4 rows at position 3, it stays
    // at 3.
    layout->addWidget(add("Next", QStringLiteral("▶"), [](ShownRows& r) {
        if (r.position() + 1 < r.count())
            r.moveTo(r.position() + 1);
        else
            r.moveLast();
    }));
    layout->addWidget(add("Last", QStringLiteral("▶|"), [](ShownRows& r) { r.moveLast(); }));
}

void EntryBox::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Losing focus because the window was deactivated, or to a popup, is not reported; only a move
    // to another control emits focusLost.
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

void showError(Dialogs& dialogs, QWidget* parent, const Error& e, const QString& title) {
    // An error with an entry in the refusal table takes that entry's title; any other keeps the
    // caller's title.
    const auto entry = ledger::refusalOf(e);
    dialogs.inform(parent, QString::fromStdString(ledger::failureSentence(e)),
                   entry ? QString::fromStdString(ledger::refusalTitle(*entry)) : title);
}

void showLedgerError(Dialogs& dialogs, QWidget* parent, const Error& e) {
    // The fallback title is the DbStatementFailed refusal's, so ledger-file errors are titled like
    // the ledger's statement failures.
    showError(dialogs, parent, e, QString::fromStdString(ledger::refusalTitle(ledger::Refusal::DbStatementFailed)));
}

std::unique_ptr<ledger::LedgerDb> openLedgerOrReport(Dialogs& dialogs, QWidget* screen,
                                                     const std::filesystem::path& appDir) {
    // A failed open has already been shown by readOrReport; the empty optional becomes a null
    // pointer.
    auto db = readOrReport(dialogs, screen, ledger::LedgerDb::open(appDir));
    return db ? std::move(*db) : nullptr;
}

// Both Text and WindowText are set, so the colour applies to text boxes and to labels alike.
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

// Only strictly positive amounts are red and strictly negative ones green. Zero, and a NaN (which
// fails both tests), give black; gainColour(-0.5) gives green.
QColor gainColour(double amount) {
    if (amount > 0) return palette::kRed;
    if (amount < 0) return palette::kGreen;
    return palette::kBlack;
}

QString percentTwoDecimals(const ledger::Value& v) { return shownText(ledger::CellFormat::Percent, v); }

}  // namespace hf
