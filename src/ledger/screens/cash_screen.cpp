/*
 * Screen for recording cash deposits and withdrawals: a grid of stored movements, four boxes
 * showing the current or pending movement, and a line checking the balance. It switches between
 * browsing and entry through setState. startEntry creates m_newMovement, which shownMovement
 * prefers over the grid's row; save posts it through deposit or withdraw and reads the rows again,
 * while abandon or the navigator's guard drops it. m_saving keeps currentChanged from refreshing
 * the boxes during a save, so the typed entry stays visible while a refusal is shown.
 */
#include "ledger/screens/cash_screen.h"

#include <QLabel>
#include <QPushButton>

#include "base/numbers.h"
#include "ledger/cash_entry.h"
#include "ledger/ledger.h"
#include "ledger/ledger_reports.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/screens/cash_layout.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;
namespace L = ledger::cashLayout;

}  // namespace

CashScreen::CashScreen(AppContext& context)
    : Screen(context, ScreenId::Cash, QString::fromUtf8(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight, kCream) {
    setObjectName(QStringLiteral("frmzjgl"));
    const QFont font = screenFont(kSongTi, L::kPoints);
    auto* title = makeLabel(this, QStringLiteral("Label1"), QString::fromUtf8(L::kTitleText), L::kTitle,
                            screenFont(kSongTi, L::kTitlePoints, true), kRed);
    title->setAlignment(Qt::AlignCenter);
    new RuleLine(this, 0, L::kRuleY, L::kWindowWidth, L::kRuleY, L::kRulePixels, kRed);

    // Each entry row starts 720 twips under the one before it, so the boxes stand at y = 1200,
    // 1920, 2640 and 3360, each caption 30 twips lower than its box.
    int y = L::kEntryTop;
    for (const auto& row : L::kEntryRows) {
        makeLabel(this, QString::fromLatin1(row.label), QString::fromUtf8(row.caption), L::kEntryCaptionX,
                  y + L::kEntryCaptionBelowTop, L::kEntryCaptionWidth, L::kEntryCaptionHeight, font, kBlack);
        auto* b = new EntryBox(this);
        // The fourth row's box is named Text1, and that is the balance box looked up below.
        b->setObjectName(QString::fromLatin1(row.text));
        b->setGeometry(twips::rect(L::kEntryBoxX, y, L::kEntryBoxWidth, L::kEntryBoxHeight));
        b->setFont(font);
        b->setReadOnly(true);
        setTextColour(b, kRed);
        y += L::kEntryStep;
    }
    const auto box = [this](const char* name) { return findChild<QLineEdit*>(QString::fromLatin1(name)); };
    m_balanceEdit = box("Text1");
    m_dateEdit = box("Text2");
    m_typeEdit = box("Text3");
    m_amountEdit = box("Text4");
    // The pointers are listed in the same order as the captions, and the static_assert keeps the
    // two lists the same length. Button i stands at x = 840 + 1800 * i, which gives 840, 2640,
    // 4440, 6240 and 8040.
    QPushButton** const buttons[] = {&m_depositButton, &m_withdrawButton, &m_saveButton, &m_abandonButton,
                                     &m_exitButton};
    static_assert(std::size(buttons) == std::size(L::kButtonCaptions));
    for (int i = 0; i < static_cast<int>(std::size(buttons)); ++i)
        *buttons[i] =
            makeButton(this, QStringLiteral("Command%1").arg(i + 1), QString::fromUtf8(L::kButtonCaptions[i]),
                       L::kButtonX + L::kButtonStep * i, L::kButtonY, L::kButtonWidth, L::kButtonHeight, font);
    // Saving and abandoning only make sense during an entry; setState turns them on.
    m_saveButton->setEnabled(false);
    m_abandonButton->setEnabled(false);
    connect(m_depositButton, &QPushButton::clicked, this, [this] { startEntry(true); });
    connect(m_withdrawButton, &QPushButton::clicked, this, [this] { startEntry(false); });
    connect(m_saveButton, &QPushButton::clicked, this, [this] { save(); });
    connect(m_abandonButton, &QPushButton::clicked, this, [this] { abandon(); });
    connect(m_exitButton, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
}

CashScreen::~CashScreen() {
    delete m_grid;
    delete m_navigatorBar;
    delete m_movements;
}

// If opening the ledger or reading fails, m_usable stays false and activated() leaves for the
// invest menu.
void CashScreen::load() {
    auto movements = openLedgerAndRead(dialogs(), this, context().appDir, m_db, ledger::readCashMovements);
    if (!movements) return;
    m_usable = true;
    m_movements = new ScreenRows<ledger::CashMovement>(this);
    m_movements->replace(std::move(*movements));
    auto* caption = makeLabel(this, QStringLiteral("DBGrid1Caption"), QString::fromUtf8(L::kGridCaptionText),
                              L::kGridCaption, screenFont(kSongTi, L::kPoints, true), kBlack);
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    setBackground(caption, kSilver);
    m_grid = new LedgerGrid(this, *m_movements, gridColumns(ledger::views::kCashGrid));
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setGeometry(twips::rect(L::kGrid));
    m_grid->setFont(screenFont(kSongTi, L::kGridPoints));
    m_navigatorBar = new DataNavigator(this, *m_movements, QStringLiteral("Data1"));
    m_navigatorBar->setGeometry(twips::rect(L::kNavigator));
    // The guard runs before the navigator moves. Outside an entry the move goes ahead; during one,
    // the user must agree to drop the input, and then the screen returns to browsing without
    // jumping to the first row.
    m_navigatorBar->setGuard([this] {
        if (!m_entry) return true;
        if (!dialogs().confirm(this, QStringLiteral("放弃当前输入吗"), QStringLiteral("放弃数据"))) return false;
        m_newMovement.reset();
        backToBrowse(false);
        return true;
    });
    m_reconcile = makeLabel(this, QStringLiteral("LabelReconcile"), QString(), L::kReconcile,
                            screenFont(kSongTi, L::kReconcilePoints), kBlack);
    // During a save the boxes keep the typed entry; the end of save() refreshes them itself.
    connect(m_movements, &ShownRows::currentChanged, this, [this] {
        if (!m_saving) ShowCashRecord();
    });
}

void CashScreen::activated() {
    if (!m_usable) {
        navigator().replace(this, ScreenId::InvestMenu);
        return;
    }
    ShowCashRecord();
}

// Drops any pending movement so it is not shown next time.
void CashScreen::closing() { m_newMovement.reset(); }

// A pending movement is shown in preference to the grid's current row.
const ledger::CashMovement* CashScreen::shownMovement() const {
    if (m_newMovement) return &*m_newMovement;
    return m_movements ? m_movements->current() : nullptr;
}

void CashScreen::reloadMovements() {
    // On a read error the old rows stay and the failure is shown.
    if (auto movements = ledger::readCashMovements(*m_db); movements)
        m_movements->replace(std::move(*movements));
    else
        showFailure(dialogs(), this, movements.error());
}

void CashScreen::ShowCashRecord() {
    if (!m_usable) return;
    showReconciliation();
    auto account = ledger::findAccount(*m_db);
    // Shows "0" when the account cannot be read or does not exist.
    m_balanceEdit->setText(!account || !*account ? QStringLiteral("0")
                                                 : QString::fromStdString(FormatFixed((*account)->balance)));
    // The entry of a first movement shows as an empty table does: its date and type are put
    // into the boxes by the entry itself.
    const ledger::CashMovement* shown = m_movements->hasCurrent() ? shownMovement() : nullptr;
    if (!shown) {
        m_dateEdit->setText(QString());
        m_typeEdit->setText(QString());
        m_amountEdit->setText(QString());
        return;
    }
    // Only these two types set a colour; any other type keeps the colour set last.
    if (shown->type == "存") setTextColour(m_typeEdit, kRed);
    if (shown->type == "取") setTextColour(m_typeEdit, kBlue);
    m_dateEdit->setText(QString::fromStdString(shown->date));
    m_typeEdit->setText(QString::fromStdString(shown->type));
    // A new movement has no amount yet.
    m_amountEdit->setText(m_newMovement ? QString()
                                        : QString::fromStdString(ledger::textOf(ledger::Value(shown->amount))));
}

// The grid is disabled during entry so the row cannot change under it. Date and amount become
// editable, while the type box stays read-only.
void CashScreen::setState(bool entry) {
    m_entry = entry;
    m_depositButton->setEnabled(!entry);
    m_withdrawButton->setEnabled(!entry);
    m_exitButton->setEnabled(!entry);
    m_saveButton->setEnabled(entry);
    m_abandonButton->setEnabled(entry);
    m_grid->setEnabled(!entry);
    m_dateEdit->setReadOnly(!entry);
    m_amountEdit->setReadOnly(!entry);
}

void CashScreen::startEntry(bool deposit) {
    if (!m_usable) return;
    m_deposit = deposit;
    const std::string today = TodayText();
    const std::string type = deposit ? "存" : "取";
    m_newMovement = ledger::CashMovement{};
    m_newMovement->date = today;
    m_newMovement->type = type;
    // On an empty table ShowCashRecord clears the boxes, so the date and type are written again
    // after it.
    ShowCashRecord();
    m_dateEdit->setText(QString::fromStdString(today));
    m_typeEdit->setText(QString::fromStdString(type));
    setState(true);
    m_amountEdit->setFocus();
}

void CashScreen::backToBrowse(bool moveFirst) {
    setState(false);
    // Moves to the first row only when asked and when rows exist.
    if (moveFirst && m_movements->count() > 0) m_movements->moveFirst();
    ShowCashRecord();
}

void CashScreen::save() {
    if (!m_entry) return;
    // Declining the confirmation discards the whole entry and does not return to editing it.
    if (!dialogs().confirm(this, QStringLiteral("保存后将不能更改，你确认吗？"), QStringLiteral("保存数据"))) {
        m_newMovement.reset();
        backToBrowse(true);
        return;
    }
    // The boxes keep the entry while a refusal is shown; the end of the save shows the grid's
    // row again.
    m_saving = true;
    const QString date = m_dateEdit->text();
    const QString amount = m_amountEdit->text();
    const ledger::CashRequest r{date.toStdString(), amount.toStdString()};
    // m_deposit, set by startEntry, picks deposit or withdrawal.
    const auto out = m_deposit ? ledger::deposit(*m_db, r) : ledger::withdraw(*m_db, r);
    showOutcome(dialogs(), this, out);
    m_saving = false;
    m_newMovement.reset();
    reloadMovements();
    // After a successful save the current row stays where it was; after a failure the grid goes to
    // its first row. A refusal then reopens the entry.
    backToBrowse(!out.ok());
    // A refused entry opens again as typed, for the user to correct.
    if (!ledger::isRefusal(out)) return;
    startEntry(m_deposit);
    m_dateEdit->setText(date);
    m_amountEdit->setText(amount);
}

void CashScreen::abandon() {
    if (!m_entry) return;
    // Declining keeps the entry open as typed.
    if (!dialogs().confirm(this, QStringLiteral("你确认放弃吗？"), QStringLiteral("放弃数据"))) return;
    m_newMovement.reset();
    backToBrowse(true);
}

}  // namespace hf

namespace hf {

// One line under the grid that checks the balance against the records behind it.
void CashScreen::showReconciliation() {
    auto r = ledger::reconcileCash(*m_db);
    if (!r) {
        // On a failure the sentence keeps the colour set by the last successful check.
        m_reconcile->setText(QString::fromStdString(ledger::failureSentence(r.error())));
        return;
    }
    m_reconcile->setText(QString::fromStdString(ledger::reconciliationText(*r)));
    // Black when the balance matches the records, red when it does not.
    setTextColour(m_reconcile, r->balanced() ? kBlack : kRed);
}

}  // namespace hf
