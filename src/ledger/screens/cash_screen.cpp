#include "ledger/screens/cash_screen.h"

#include <QLabel>
#include <QPushButton>

#include "base/numbers.h"
#include "ledger/cash_entry.h"
#include "ledger/ledger.h"
#include "ledger/ledger_reports.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

}  // namespace

CashScreen::CashScreen(AppContext& context)
    : Screen(context, ScreenId::Cash, QStringLiteral("资金管理"), 10200, 5790, kCream) {
    setObjectName(QStringLiteral("frmzjgl"));
    const QFont font = screenFont(kSongTi, 12);
    auto* title = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("资金管理"), 3000, 60, 4200, 420,
                            screenFont(kSongTi, 18, true), kRed);
    title->setAlignment(Qt::AlignCenter);
    new RuleLine(this, 0, 600, 10200, 600, 2, kRed);

    struct BoxSpec {
        const char* label;
        const char* box;
        const char* caption;
        QLineEdit** target;
    };
    const BoxSpec specs[] = {{"Label2", "Text2", "存取日期", &m_text2},
                             {"Label3", "Text3", "存取类型", &m_text3},
                             {"Label4", "Text4", "交易金额", &m_text4},
                             {"Label5", "Text1", "账目余额", &m_text1}};
    double y = 1200;
    for (const auto& s : specs) {
        makeLabel(this, QString::fromLatin1(s.label), QString::fromUtf8(s.caption), 6840, y + 30, 1200, 300, font,
                  kBlack);
        auto* b = new EntryBox(this);
        b->setObjectName(QString::fromLatin1(s.box));
        b->setGeometry(twips::rect(8040, y, 1815, 360));
        b->setFont(font);
        b->setReadOnly(true);
        setTextColour(b, kRed);
        *s.target = b;
        y += 720;
    }
    const char* const captions[] = {"存入", "取出", "保存", "放弃", "退出"};
    for (int i = 0; i < 5; ++i)
        m_buttons[i] = makeButton(this, QStringLiteral("Command%1").arg(i + 1), QString::fromUtf8(captions[i]),
                                  840 + 1800 * i, 4800, 1095, 495, font);
    m_buttons[2]->setEnabled(false);
    m_buttons[3]->setEnabled(false);
    connect(m_buttons[0], &QPushButton::clicked, this, [this] { startEntry(true); });
    connect(m_buttons[1], &QPushButton::clicked, this, [this] { startEntry(false); });
    connect(m_buttons[2], &QPushButton::clicked, this, [this] { save(); });
    connect(m_buttons[3], &QPushButton::clicked, this, [this] { abandon(); });
    connect(m_buttons[4], &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
}

CashScreen::~CashScreen() {
    delete m_grid;
    delete m_navigatorBar;
    delete m_bound;
}

void CashScreen::load() {
    auto db = ledger::LedgerDb::open(context().appDir);
    if (!db) {
        dialogs().inform(this, QString::fromStdString(db.error().message()), QStringLiteral("账务数据库"));
        return;
    }
    m_db = std::move(*db);
    auto cash = ledger::RowSet::open(*m_db, ledger::schema::account::kTable);
    auto movements = ledger::RowSet::open(*m_db, ledger::schema::movements::kTable);
    if (!cash || !movements) {
        const Error e = !cash ? cash.error() : movements.error();
        dialogs().inform(this, QString::fromStdString(e.message()), QStringLiteral("账务数据库"));
        return;
    }
    m_cash = std::move(*cash);
    m_movements = std::move(*movements);
    m_usable = true;
    m_bound = new BoundRowSet(*m_movements, this);
    auto* caption = makeLabel(this, QStringLiteral("DBGrid1Caption"), QStringLiteral("资金存取一览表"), 240, 720, 6240,
                              330, screenFont(kSongTi, 12, true), kBlack);
    caption->setAlignment(Qt::AlignCenter);
    caption->setAutoFillBackground(true);
    setBackground(caption, kSilver);
    namespace m = ledger::schema::movements;
    m_grid = new LedgerGrid(this, *m_bound, gridColumns(ledger::views::kCashGrid));
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setGeometry(twips::rect(240, 1050, 6240, 3510));
    m_grid->setFont(screenFont(kSongTi, 10.5));
    m_navigatorBar = new DataNavigator(this, *m_bound, QStringLiteral("Data1"));
    m_navigatorBar->setGeometry(twips::rect(600, 0, 2880, 360));
    m_navigatorBar->setGuard([this] {
        if (!m_entry) return true;
        if (!dialogs().confirm(this, QStringLiteral("放弃当前输入吗"), QStringLiteral("放弃数据"))) return false;
        m_movements->cancel();
        backToBrowse(false);
        return true;
    });
    m_reconcile = makeLabel(this, QStringLiteral("LabelReconcile"), QString(), 240, 4590, 9720, 240,
                            screenFont(kSongTi, 9), kBlack);
    connect(m_bound, &BoundRowSet::currentChanged, this, [this] {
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

void CashScreen::closing() {
    if (m_movements) m_movements->cancel();
}

void CashScreen::ShowCashRecord() {
    if (!m_usable) return;
    showReconciliation();
    auto account = ledger::findAccount(*m_db);
    m_text1->setText(!account || !*account ? QStringLiteral("0")
                                           : QString::fromStdString(FormatFixed((*account)->balance)));
    const ledger::RowSet& m = *m_movements;
    if (!m.hasCurrent()) {
        m_text2->setText(QString());
        m_text3->setText(QString());
        m_text4->setText(QString());
        return;
    }
    const std::string type = m.text(ledger::schema::movements::kType);
    if (type == "存") setTextColour(m_text3, kRed);
    if (type == "取") setTextColour(m_text3, kBlue);
    m_text2->setText(QString::fromStdString(m.text(ledger::schema::movements::kDate)));
    m_text3->setText(QString::fromStdString(type));
    // A new row has no amount yet.
    m_text4->setText(m.pending() == ledger::RowSet::Pending::New
                         ? QString()
                         : QString::fromStdString(m.text(ledger::schema::movements::kAmount)));
}

void CashScreen::setState(bool entry) {
    m_entry = entry;
    m_buttons[0]->setEnabled(!entry);
    m_buttons[1]->setEnabled(!entry);
    m_buttons[4]->setEnabled(!entry);
    m_buttons[2]->setEnabled(entry);
    m_buttons[3]->setEnabled(entry);
    m_grid->setEnabled(!entry);
    m_text2->setReadOnly(!entry);
    m_text4->setReadOnly(!entry);
}

void CashScreen::startEntry(bool deposit) {
    if (!m_usable) return;
    m_deposit = deposit;
    const std::string today = TodayText();
    const std::string type = deposit ? "存" : "取";
    m_movements->addNew();
    for (const Status& st : {m_movements->set(ledger::schema::movements::kDate, today),
                             m_movements->set(ledger::schema::movements::kType, type)})
        if (!st) showFailure(dialogs(), this, st.error());
    ShowCashRecord();
    m_text2->setText(QString::fromStdString(today));
    m_text3->setText(QString::fromStdString(type));
    setState(true);
    m_text4->setFocus();
}

void CashScreen::backToBrowse(bool moveFirst) {
    setState(false);
    if (moveFirst && m_movements->count() > 0) m_movements->moveFirst();
    ShowCashRecord();
}

void CashScreen::save() {
    if (!m_entry) return;
    if (!dialogs().confirm(this, QStringLiteral("保存后将不能更改，你确认吗？"), QStringLiteral("保存数据"))) {
        m_movements->cancel();
        backToBrowse(true);
        return;
    }
    // The boxes keep the entry while a refusal is shown; the end of the save shows the grid's
    // row again.
    m_saving = true;
    const QString date = m_text2->text();
    const QString amount = m_text4->text();
    const ledger::CashRequest r{date.toStdString(), amount.toStdString()};
    const auto out = m_deposit ? ledger::deposit(*m_db, r) : ledger::withdraw(*m_db, r);
    showOutcome(dialogs(), this, out);
    m_saving = false;
    m_movements->cancel();
    for (auto* rows : {m_movements.get(), m_cash.get()})
        if (auto st = rows->requery(); !st) showFailure(dialogs(), this, st.error());
    backToBrowse(!out.ok());
    // A refused entry opens again as typed, for the user to correct.
    if (!ledger::isRefusal(out)) return;
    startEntry(m_deposit);
    m_text2->setText(date);
    m_text4->setText(amount);
}

void CashScreen::abandon() {
    if (!m_entry) return;
    if (!dialogs().confirm(this, QStringLiteral("你确认放弃吗？"), QStringLiteral("放弃数据"))) return;
    m_movements->cancel();
    backToBrowse(true);
}

}  // namespace hf

namespace hf {

// One line under the grid that checks the balance against the records behind it.
void CashScreen::showReconciliation() {
    auto r = ledger::reconcileCash(*m_db);
    if (!r) {
        m_reconcile->setText(QString::fromStdString(ledger::failureSentence(r.error())));
        return;
    }
    m_reconcile->setText(QString::fromStdString(ledger::reconciliationText(*r)));
    setTextColour(m_reconcile, r->balanced() ? QColor(0, 0, 0) : QColor(255, 0, 0));
}

}  // namespace hf
