/*
 * A frame with an optional line edit of its own above a list of matches. Text goes through showFor
 * to a StockFinder loaded from the app directory on first use, and fills the list and m_matches
 * row for row. Arrow keys, Enter and Esc go through handleKey, which the event filter calls for
 * its own input. A choice is emitted as chosen, with the match at the list's current row.
 */
#include "jump/screens/jump_popup.h"

#include <QKeyEvent>
#include <QVBoxLayout>

#include "jump/screens/jump_layout.h"
#include "shell/render/fonts.h"
#include "shell/render/twips.h"

namespace hf {

JumpPopup::JumpPopup(QWidget* parent, std::filesystem::path appDir, QLineEdit* input)
    : QFrame(parent),
      m_appDir(std::move(appDir)),
      m_input(input),
      m_ownInput(input == nullptr),
      m_enterChooses(input == nullptr) {
    setObjectName(QStringLiteral("JumpPopup"));
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    auto* layout = new QVBoxLayout(this);
    const int margin = twips::px(jumpLayout::kMargin);
    layout->setContentsMargins(margin, margin, margin, margin);
    layout->setSpacing(twips::px(jumpLayout::kSpacing));
    if (m_ownInput) {
        m_input = new QLineEdit(this);
        m_input->setObjectName(QStringLiteral("JumpInput"));
        // Typed queries are capped at 12 characters.
        m_input->setMaxLength(12);
        m_input->setFont(screenFont(kSongTi, jumpLayout::kPoints));
        layout->addWidget(m_input);
        // textEdited fires only on user edits, not on setText, which is why start calls showFor
        // itself.
        connect(m_input, &QLineEdit::textEdited, this, &JumpPopup::showFor);
        connect(m_input, &QLineEdit::returnPressed, this, [this] {
            if (auto stock = current()) emit chosen(*stock);
        });
        m_input->installEventFilter(this);
    }
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("JumpList"));
    m_list->setFont(screenFont(kSongTi, jumpLayout::kPoints));
    // NoFocus keeps keyboard focus in the line edit, so typing goes on while the list shows a
    // current row.
    m_list->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(m_list);
    connect(m_list, &QListWidget::itemActivated, this, [this] {
        if (auto stock = current()) emit chosen(*stock);
    });
    // Both an activation and a single click choose the stock under the current row.
    connect(m_list, &QListWidget::itemClicked, this, [this] {
        if (auto stock = current()) emit chosen(*stock);
    });
    // The pop-up is hidden until showFor or start shows it.
    hide();
}

const StockFinder& JumpPopup::finder() {
    // The name tables are read once, when the user first types.
    if (!m_finder) {
        auto loaded = StockFinder::load(Store(m_appDir));
        m_finder.emplace(loaded ? std::move(*loaded) : StockFinder::of({}));
    }
    return *m_finder;
}

void JumpPopup::showFor(const QString& text) {
    m_matches = finder().find(text.trimmed().toStdString());
    m_list->clear();
    for (const StockMatch& m : m_matches)
        m_list->addItem(QStringLiteral("%1  %2  %3")
                            .arg(QString::fromStdString(m.code), QString::fromStdString(m.name),
                                 QString::fromUtf8(marketChar(m.market))));
    // A pop-up that follows a line edit hides when nothing matches. One with its own input stays
    // open so its line edit remains there to type into.
    if (m_matches.empty() && !m_ownInput) {
        hide();
        return;
    }
    // The first, best match becomes current, so Enter takes it at once.
    if (!m_matches.empty()) m_list->setCurrentRow(0);
    show();
    raise();
}

void JumpPopup::start(const QString& typed) {
    // Because setText emits no textEdited, the list is filled here directly, and the pop-up is
    // shown even when nothing matches.
    m_input->setText(typed);
    showFor(typed);
    show();
    raise();
    m_input->setFocus();
}

std::optional<StockMatch> JumpPopup::current() const {
    const int row = m_list->currentRow();
    // When hidden or without a valid row, the result is nothing, so a stale list emits no choice.
    if (!isVisible() || row < 0 || row >= static_cast<int>(m_matches.size())) return std::nullopt;
    return m_matches[static_cast<std::size_t>(row)];
}

bool JumpPopup::handleKey(QKeyEvent* key) {
    if (!isVisible()) return false;
    const int rows = m_list->count();
    switch (key->key()) {
        case Qt::Key_Up:
            // Movement is clamped to the first and last rows. The arrow is consumed even when the
            // list is empty.
            if (rows > 0) m_list->setCurrentRow(std::max(0, m_list->currentRow() - 1));
            return true;
        case Qt::Key_Down:
            if (rows > 0) m_list->setCurrentRow(std::min(rows - 1, m_list->currentRow() + 1));
            return true;
        case Qt::Key_Escape:
            hide();
            return true;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            // When Enter does not choose, returning false lets the line edit handle it as its own
            // Enter.
            if (m_enterChooses) {
                if (auto stock = current()) emit chosen(*stock);
                return true;
            }
            return false;
        default:
            return false;
    }
}

bool JumpPopup::eventFilter(QObject* watched, QEvent* event) {
    // The keys the pop-up uses are not shortcuts of the screen behind it (Esc of the query
    // screen presses a button).
    if (event->type() == QEvent::ShortcutOverride) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Accepting the override makes these keys arrive as key presses here instead of triggering
        // shortcuts of the window behind.
        if (key->key() == Qt::Key_Escape || key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
            event->accept();
            return true;
        }
    }
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event))) return true;
    return QFrame::eventFilter(watched, event);
}

// True only for a single ASCII letter or digit. Arrow keys and lone modifiers give no text, and a
// Chinese character fails the below-0x80 test.
bool opensJumpList(const QKeyEvent* key) {
    const QString text = key->text();
    return text.size() == 1 && text.at(0).isLetterOrNumber() && text.at(0).unicode() < 0x80;
}

}  // namespace hf
