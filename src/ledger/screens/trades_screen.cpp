#include "ledger/screens/trades_screen.h"

#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "base/numbers.h"
#include "jump/screens/jump_popup.h"
#include "ledger/code_lookup.h"
#include "ledger/corporate_action.h"
#include "ledger/ledger.h"
#include "ledger/ledger_schema.h"
#include "ledger/posting.h"
#include "ledger/trade_entry.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

QString trimmedText(const QLineEdit* box) { return box->text().trimmed(); }
std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

TradesScreen::TradesScreen(AppContext& context)
    : Screen(context, ScreenId::Trades, QStringLiteral("交易记录"), 10700, 5790, kCream) {
    setObjectName(QStringLiteral("frmjygl"));
    const QFont font = screenFont(kSongTi, 12);
    const QFont bold = screenFont(kSongTi, 12, true);
    auto* title = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("证券交易记录单"), 2400, 60, 5900, 495,
                            screenFont(kSongTi, 21.75, true), kDarkRed);
    title->setAlignment(Qt::AlignCenter);
    new RuleLine(this, 0, 600, 10700, 600, 2, kRed);
    new RuleLine(this, 0, 4560, 10700, 4560, 2, kRed);

    struct BoxSpec {
        int text;
        int label;
        const char* caption;
    };
    const BoxSpec specs[] = {{1, 0, "交易日期"}, {2, 2, "证券代码"}, {7, 9, "股票名称"}, {3, 3, "交易数量"},
                             {4, 4, "交易单价"}, {5, 5, "其它费用"}, {6, 6, "交易总额"}};
    double y = 840;
    for (const auto& s : specs) {
        makeLabel(this, QStringLiteral("Label2_%1").arg(s.label), QString::fromUtf8(s.caption), 7800, y + 30, 1200, 300,
                  font, kBlack);
        auto* b = new EntryBox(this);
        b->setObjectName(QStringLiteral("Text%1").arg(s.text));
        b->setGeometry(twips::rect(9000, y, 1215, 360));
        b->setFont(font);
        b->setReadOnly(true);
        // The name and the total are only ever shown: Tab passes them by.
        if (s.text >= 6) b->setFocusPolicy(Qt::ClickFocus);
        setTextColour(b, bgrColor(kDarkRed));
        m_boxes[static_cast<size_t>(s.text)] = b;
        y += 420;
    }
    makeLabel(this, QStringLiteral("Label3"), QStringLiteral("交易类型"), 7800, y + 30, 1200, 300, font, kBlack);
    auto* type = new EntryBox(this);
    type->setObjectName(QStringLiteral("Text8"));
    type->setGeometry(twips::rect(9000, y, 1215, 360));
    type->setFont(font);
    type->setReadOnly(true);
    type->setFocusPolicy(Qt::ClickFocus);
    setTextColour(type, bgrColor(kDarkRed));
    m_boxes[8] = type;

    const char* const captions[] = {"买入", "卖出", "保存", "放弃", "退出"};
    QPushButton* buttons[5];
    for (int i = 0; i < 5; ++i)
        buttons[i] = makeButton(this, QStringLiteral("Command%1").arg(i + 1), QString::fromUtf8(captions[i]),
                                1200 + 1590 * i, 4680, 1095, 495, bold);
    m_buy = buttons[0];
    m_sell = buttons[1];
    m_save = buttons[2];
    m_abandon = buttons[3];
    m_exit = buttons[4];
    m_save->setEnabled(false);
    m_abandon->setEnabled(false);
    // The third kind of entry: a bonus issue, a cash dividend or a rights issue of a holding,
    // chosen in a row under the grid while such an entry is open.
    m_action = makeButton(this, QStringLiteral("Command7"), QStringLiteral("送配分红"), 9150, 4680, 1335, 495, bold);
    m_actionFrame = new QFrame(this);
    m_actionFrame->setObjectName(QStringLiteral("Frame2"));
    m_actionFrame->setGeometry(twips::rect(0, 4215, 7695, 330));
    for (int i = 0; i < 3; ++i) {
        auto* option =
            new QRadioButton(QString::fromUtf8(ledger::actionTypeText(ledger::kActionKinds[i])), m_actionFrame);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 3));
        option->setGeometry(twips::rect(240 + 1800 * i, 15, 1700, 300));
        option->setFont(font);
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) chooseAction(ledger::kActionKinds[i]);
        });
        m_actionOptions[static_cast<size_t>(i)] = option;
    }
    m_actionFrame->hide();
    connect(m_action, &QPushButton::clicked, this, [this] { startEntry(EntryMode::Action); });

    m_frame = new QFrame(this);
    m_frame->setObjectName(QStringLiteral("Frame1"));
    m_frame->setGeometry(twips::rect(3360, 1920, 3855, 1695));
    m_frame->setFrameShape(QFrame::Box);
    setBackground(m_frame, kPeach);
    makeLabel(m_frame, QStringLiteral("Label4"), QStringLiteral("请选择下列股票"), 240, 120, 3400, 300, bold, kBlack);
    m_option1 = new QRadioButton(m_frame);
    m_option1->setObjectName(QStringLiteral("Option1"));
    m_option1->setGeometry(twips::rect(360, 540, 1600, 360));
    m_option1->setFont(font);
    m_option2 = new QRadioButton(m_frame);
    m_option2->setObjectName(QStringLiteral("Option2"));
    m_option2->setGeometry(twips::rect(2040, 540, 1600, 360));
    m_option2->setFont(font);
    auto* confirm =
        makeButton(m_frame, QStringLiteral("Command6"), QStringLiteral("确  认"), 1320, 1080, 1215, 420, bold);
    m_frame->hide();

    connect(m_buy, &QPushButton::clicked, this, [this] { startEntry(EntryMode::Buy); });
    connect(m_sell, &QPushButton::clicked, this, [this] { startEntry(EntryMode::Sell); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_abandon, &QPushButton::clicked, this, [this] { abandon(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
    connect(confirm, &QPushButton::clicked, this, [this] { confirmMarket(); });
    connect(box(1), &EntryBox::focusLost, this, [this] { checkDate(); });
    connect(box(2), &EntryBox::focusLost, this, [this] {
        m_codeJump->hide();
        lookupCode();
    });
    connect(box(3), &EntryBox::focusLost, this, [this] { checkNumber(box(3), ledger::Refusal::QuantityNotNumber); });
    connect(box(4), &EntryBox::focusLost, this, [this] { checkNumber(box(4), ledger::Refusal::PriceNotNumber); });
    connect(box(5), &EntryBox::focusLost, this, [this] { checkNumber(box(5), ledger::Refusal::FeesNotNumber); });
    // The fees and the total follow every change of the boxes, whether or not the focus events
    // of leaving a box reach the window.
    for (int i : {1, 3, 4}) connect(box(i), &QLineEdit::textChanged, this, [this] { refreshFeesAndTotal(); });
    connect(box(5), &QLineEdit::textChanged, this, [this] { refreshFeesAndTotal(); });

    // The jump list: during an entry it follows the code box and fills in the chosen stock;
    // outside one, typing a code or pinyin initials opens the chart of the chosen stock.
    m_codeJump = new JumpPopup(this, context.appDir, box(2));
    m_codeJump->setObjectName(QStringLiteral("JumpPopupCode"));
    m_codeJump->setGeometry(twips::rect(6615, 1620, 3600, 2400));
    m_codeJump->setEnterChooses(true);
    box(2)->installEventFilter(m_codeJump);
    connect(box(2), &QLineEdit::textEdited, this, [this](const QString& text) {
        m_jumpedCode.clear();
        if (m_entry && !box(2)->isReadOnly()) m_codeJump->showFor(text);
    });
    connect(m_codeJump, &JumpPopup::chosen, this, &TradesScreen::takeJumpedCode);
    m_chartJump = new JumpPopup(this, context.appDir);
    m_chartJump->setGeometry(twips::rect(2040, 1080, 3600, 3000));
    connect(m_chartJump, &JumpPopup::chosen, this, &TradesScreen::openJumpedChart);
}

TradesScreen::~TradesScreen() {
    // The grid and the bar show the row sets: they go first. The grid's own destruction sends
    // events that must not reach this screen's filter once it is no longer a grid.
    if (m_grid) m_grid->removeEventFilter(this);
    delete m_grid;
    delete m_navigatorBar;
    delete m_bound;
}

void TradesScreen::load() {
    m_usable = ledger::nameTablesExist(context().appDir);
    // Without its name tables the screen closes at once: it does not touch the ledger either.
    if (!m_usable) return;
    auto db = ledger::LedgerDb::open(context().appDir);
    if (!db) {
        dialogs().inform(this, QString::fromStdString(db.error().message()), QStringLiteral("账务数据库"));
        m_usable = false;
        return;
    }
    m_db = std::move(*db);
    auto trades = ledger::RowSet::open(*m_db, ledger::schema::trades::kTable);
    auto holdings = ledger::RowSet::open(*m_db, ledger::schema::holdings::kTable);
    auto cash = ledger::RowSet::open(*m_db, ledger::schema::account::kTable);
    if (!trades || !holdings || !cash) {
        const Error e = !trades ? trades.error() : !holdings ? holdings.error() : cash.error();
        dialogs().inform(this, QString::fromStdString(e.message()), QStringLiteral("账务数据库"));
        m_usable = false;
        return;
    }
    m_trades = std::move(*trades);
    m_holdings = std::move(*holdings);
    m_cash = std::move(*cash);
    m_bound = new BoundRowSet(*m_trades, this);
    namespace t = ledger::schema::trades;
    m_grid = new LedgerGrid(this, *m_bound, gridColumns(ledger::views::kTradesGrid));
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setGeometry(twips::rect(0, 840, 7695, 3375));
    m_grid->setFont(screenFont(kSongTi, 10.5));
    // The grid would take typed letters for its own search: they open the jump list instead.
    m_grid->installEventFilter(this);
    m_navigatorBar = new DataNavigator(this, *m_bound, QStringLiteral("Data1"));
    m_navigatorBar->setGeometry(twips::rect(0, 0, 2880, 360));
    m_navigatorBar->setGuard([this] { return leaveEntry(); });
    m_frame->raise();
    connect(m_bound, &BoundRowSet::currentChanged, this, [this] {
        if (!m_saving) ShowTradeRecord();
    });

    for (int i : {1, 2, 7, 8}) box(i)->setText(QString());
    for (int i = 3; i <= 6; ++i) box(i)->setText(QStringLiteral("0"));
}

void TradesScreen::activated() {
    if (!m_usable) navigator().replace(this, ScreenId::InvestMenu);
}

void TradesScreen::closing() {
    // A pending trade is dropped; nothing is written.
    if (m_trades) m_trades->cancel();
}

void TradesScreen::ShowTradeRecord() {
    if (!m_trades || m_trades->bof() || m_trades->eof()) return;
    const ledger::RowSet& t = *m_trades;
    box(1)->setText(QString::fromStdString(t.text(ledger::schema::trades::kDate)));
    box(2)->setText(QString::fromStdString(t.text(ledger::schema::trades::kCode)));
    box(3)->setText(QString::fromStdString(t.text(ledger::schema::trades::kQuantity)));
    box(4)->setText(QString::fromStdString(t.text(ledger::schema::trades::kPrice)));
    box(5)->setText(QString::fromStdString(t.text(ledger::schema::trades::kFees)));
    box(6)->setText(QString::fromStdString(t.text(ledger::schema::trades::kTotal)));
    box(7)->setText(QString::fromStdString(t.text(ledger::schema::trades::kName)));
    box(8)->setText(QString::fromStdString(t.text(ledger::schema::trades::kType)));
}

void TradesScreen::setState(bool entry, bool waiting) {
    m_entry = entry;
    m_waiting = waiting;
    m_action->setEnabled(!entry);
    m_actionFrame->setVisible(entry && m_entryMode == EntryMode::Action);
    showEntryCaptions(entry && m_entryMode == EntryMode::Action);
    m_buy->setEnabled(!entry);
    m_sell->setEnabled(!entry);
    m_save->setEnabled(entry && !waiting);
    m_abandon->setEnabled(entry && !waiting);
    m_exit->setEnabled(!waiting);
    if (m_grid) m_grid->setEnabled(!entry);
    for (int i = 1; i <= 5; ++i) box(i)->setReadOnly(!entry);
    m_frame->setVisible(waiting);
    if (!entry) m_codeJump->hide();
}

bool TradesScreen::leaveEntry() {
    if (!m_entry) return true;
    if (m_waiting || !dialogs().confirm(this, QStringLiteral("放弃当前输入吗"), QStringLiteral("放弃数据")))
        return false;
    m_trades->cancel();
    endEntry();
    return true;
}

void TradesScreen::refreshFeesAndTotal() {
    const auto side = entrySide();
    if (!m_entry || !side || m_filling) return;
    m_filling = true;
    // The calculator fills the fee box as long as it holds what the calculator (or the start of
    // the entry) put there: fees the user typed stay.
    if (box(5)->text() == m_suggestedFees) {
        const ledger::FeeRequest request{
            utf8(box(2)->text().trimmed()), marketForCode(),     *side, utf8(box(3)->text().trimmed()),
            utf8(box(4)->text().trimmed()), utf8(box(1)->text())};
        auto fees = ledger::suggestFees(*m_db, request);
        if (fees) {
            m_suggestedFees = QString::fromStdString(ledger::fenText(fees->total()));
            box(5)->setText(m_suggestedFees);
        }
    }
    const double q = leadingNumber(utf8(box(3)->text()));
    const double p = leadingNumber(utf8(box(4)->text()));
    const double f = leadingNumber(utf8(box(5)->text()));
    box(6)->setText(QString::fromStdString(ledger::tradeTotalText(*side, q, p, f)));
    m_filling = false;
}

std::optional<ledger::Side> TradesScreen::entrySide() const {
    if (m_entryMode == EntryMode::Buy) return ledger::Side::Buy;
    if (m_entryMode == EntryMode::Sell) return ledger::Side::Sell;
    return std::nullopt;
}

void TradesScreen::startEntry(EntryMode mode) {
    m_entryMode = mode;
    m_trades->addNew();
    const std::string today = TodayText();
    setState(true, false);
    const Status dated = m_trades->set(ledger::schema::trades::kDate, today);
    const Status typed = mode == EntryMode::Sell ? m_trades->set(ledger::schema::trades::kType,
                                                                 std::string(ledger::schema::tradeType::kSell))
                                                 : success();
    for (const Status& st : {dated, typed})
        if (!st) showFailure(dialogs(), this, st.error());
    ShowTradeRecord();
    box(1)->setText(QString::fromStdString(today));
    namespace tt = ledger::schema::tradeType;
    box(8)->setText(mode == EntryMode::Buy    ? QString::fromUtf8(tt::kBuy)
                    : mode == EntryMode::Sell ? QString::fromUtf8(tt::kSell)
                                              : QString());
    m_suggestedFees = box(5)->text();
    if (mode == EntryMode::Action) {
        showEntryCaptions(true);
        m_actionOptions[0]->setChecked(true);
        chooseAction(ledger::kActionKinds[0]);
    }
    box(2)->setFocus();
}

void TradesScreen::checkDate() {
    if (!m_entry || box(1)->isReadOnly() || m_checking) return;
    if (ledger::isDecimal(utf8(trimmedText(box(1))))) return;
    m_checking = true;
    showRefusal(dialogs(), this, ledger::Refusal::BadDate);
    box(1)->setFocus();
    m_checking = false;
}

void TradesScreen::lookupCode() {
    if (!m_entry || box(2)->isReadOnly() || m_checking) return;
    // The user has just chosen this stock, market and all, in the jump list.
    if (!m_jumpedCode.isEmpty() && m_jumpedCode == trimmedText(box(2))) return;
    // An empty box is not a wrong code: the focus may just pass it, as when the date above it
    // is clicked first. The save asks for a code.
    if (trimmedText(box(2)).isEmpty()) return;
    auto found = ledger::lookupCode(context().appDir, utf8(trimmedText(box(2))));
    if (!found) {
        dialogs().inform(this, QString::fromStdString(found.error().message()), QStringLiteral("代码有误"));
        return;
    }
    const auto& sh = found->shanghaiName;
    const auto& sz = found->shenzhenName;
    if (sh && sz) {
        m_tradeMarket.reset();
        m_marketCode = trimmedText(box(2));
        m_shName = QString::fromStdString(*sh);
        m_szName = QString::fromStdString(*sz);
        m_option1->setText(m_shName);
        m_option2->setText(m_szName);
        // Neither option selected: the group has to let go of its checked button first.
        m_option1->setAutoExclusive(false);
        m_option2->setAutoExclusive(false);
        m_option1->setChecked(false);
        m_option2->setChecked(false);
        m_option1->setAutoExclusive(true);
        m_option2->setAutoExclusive(true);
        // The entry waits for the choice: the buttons that end it stay disabled meanwhile.
        setState(true, true);
        m_frame->raise();
    } else if (const auto markets = found->markets(); markets.size() == 1) {
        // In one market only (a Beijing code never shares its number with a Shanghai or
        // Shenzhen one, so the choice above is between those two).
        m_tradeMarket = markets.front();
        m_marketCode = trimmedText(box(2));
        box(7)->setText(QString::fromStdString(*found->nameIn(markets.front())));
        // A code of one market typed while a choice was pending settles the market: the wait
        // ends with this stock's name, not the name of the code that asked for the choice.
        if (m_waiting) setState(true, false);
    } else {
        m_checking = true;
        showRefusal(dialogs(), this, ledger::Refusal::CodeNotFound);
        box(2)->setText(QString());
        m_checking = false;
    }
}

void TradesScreen::takeJumpedCode(const StockMatch& stock) {
    m_codeJump->hide();
    if (!m_entry || box(2)->isReadOnly()) return;
    const QString code = QString::fromStdString(stock.code);
    box(2)->setText(code);
    // The name as the name table holds it, as the lookup shows it.
    auto found = ledger::lookupCode(context().appDir, stock.code);
    const auto name = found ? found->nameIn(stock.market) : std::optional<std::string>();
    m_tradeMarket = stock.market;
    m_marketCode = code;
    m_jumpedCode = code;
    box(7)->setText(QString::fromStdString(name ? *name : stock.name));
    if (m_waiting) setState(true, false);
    box(3)->setFocus();
    box(3)->selectAll();
}

void TradesScreen::openJumpedChart(const StockMatch& stock) {
    m_chartJump->hide();
    if (m_entry) return;
    state().JumpMarket = static_cast<std::uint8_t>(stock.market);
    state().JumpCode = stock.code;
    state().FromScreening = 0;
    state().ChartReturn = ScreenId::Trades;
    navigator().replace(this, ScreenId::Chart);
}

void TradesScreen::keyPressEvent(QKeyEvent* event) {
    if (!m_entry && opensJumpList(event) && !m_chartJump->isVisible() && navigator().canOpen(ScreenId::Chart)) {
        m_chartJump->start(event->text());
        return;
    }
    Screen::keyPressEvent(event);
}

bool TradesScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (!m_entry && opensJumpList(key) && navigator().canOpen(ScreenId::Chart)) {
            m_chartJump->start(key->text());
            return true;
        }
    }
    return Screen::eventFilter(watched, event);
}

void TradesScreen::confirmMarket() {
    if (m_option1->isChecked() && !m_option2->isChecked()) m_tradeMarket = Market::Shanghai;
    if (m_option2->isChecked() && !m_option1->isChecked()) m_tradeMarket = Market::Shenzhen;
    if (!m_tradeMarket) return;
    setState(true, false);
    box(7)->setText(m_tradeMarket == Market::Shanghai ? m_shName : m_szName);
}

void TradesScreen::checkNumber(EntryBox* b, ledger::Refusal notNumber) {
    if (!m_entry || b->isReadOnly() || m_checking) return;
    if (!ledger::isDecimal(utf8(trimmedText(b)))) {
        m_checking = true;
        showRefusal(dialogs(), this, notNumber);
        b->setFocus();
        m_checking = false;
        return;
    }
    const auto side = entrySide();
    if (!side) return;
    const double q = leadingNumber(utf8(box(3)->text()));
    const double p = leadingNumber(utf8(box(4)->text()));
    const double f = leadingNumber(utf8(box(5)->text()));
    box(6)->setText(QString::fromStdString(ledger::tradeTotalText(*side, q, p, f)));
}

void TradesScreen::save() {
    if (!m_entry) return;
    if (!dialogs().confirm(this, QStringLiteral("保存后将不能更改，你确认吗？"), QStringLiteral("保存数据"))) {
        m_trades->cancel();
        endEntry();
        return;
    }
    const auto side = entrySide();
    if (!side) {
        saveAction();
        return;
    }
    ledger::TradeRequest r;
    r.side = *side;
    r.date = utf8(box(1)->text());
    r.code = utf8(box(2)->text());
    // The market chosen for this very code; a code typed since is looked up by the save.
    r.market = marketForCode();
    r.quantity = utf8(box(3)->text());
    r.price = utf8(box(4)->text());
    r.fees = utf8(box(5)->text());
    // The boxes keep the entry while a refusal is shown; the end of the save shows the last trade.
    m_saving = true;
    const auto out = ledger::enterTrade(*m_db, context().appDir, r);
    showOutcome(dialogs(), this, out);
    m_saving = false;
    finishSave(ledger::isRefusal(out));
}

// After a save: the stored rows are read again and the entry ends; a refused entry opens again
// with everything as typed, so that the user corrects what the message named.
void TradesScreen::finishSave(bool refused) {
    std::vector<QString> typed;
    for (int i = 1; i <= 8; ++i) typed.push_back(box(i)->text());
    const QString suggested = m_suggestedFees;
    const EntryMode mode = m_entryMode;
    const ledger::ActionKind kind = m_actionKind;
    m_trades->cancel();
    for (auto* rows : {m_trades.get(), m_holdings.get(), m_cash.get()})
        if (auto st = rows->requery(); !st) showFailure(dialogs(), this, st.error());
    endEntry();
    if (!refused) return;
    startEntry(mode);
    if (mode == EntryMode::Action) {
        m_actionOptions[static_cast<size_t>(kind)]->setChecked(true);
        chooseAction(kind);
    }
    for (int i = 1; i <= 8; ++i) box(i)->setText(typed[static_cast<size_t>(i - 1)]);
    m_suggestedFees = suggested;
}

ledger::MarketChoice TradesScreen::marketForCode() const {
    return m_marketCode == trimmedText(box(2)) ? m_tradeMarket : std::nullopt;
}

void TradesScreen::saveAction() {
    ledger::ActionRequest r;
    r.kind = m_actionKind;
    r.date = utf8(box(1)->text());
    r.code = utf8(box(2)->text());
    r.market = marketForCode();
    r.per10 = utf8(box(3)->text());
    r.price = utf8(box(4)->text());
    m_saving = true;
    const auto out = ledger::enterCorporateAction(*m_db, r);
    showOutcome(dialogs(), this, out);
    m_saving = false;
    finishSave(ledger::isRefusal(out));
}

// While a bonus, dividend or rights entry is open the quantity box takes the figure per 10
// shares held and the price box the rights price; the captions say so.
void TradesScreen::showEntryCaptions(bool action) {
    const bool rights = action && m_actionKind == ledger::ActionKind::Rights;
    if (auto* q = findChild<QLabel*>(QStringLiteral("Label2_3")))
        q->setText(action ? (m_actionKind == ledger::ActionKind::Dividend ? QStringLiteral("每10股派")
                                                                          : QStringLiteral("每10股送配"))
                          : QStringLiteral("交易数量"));
    if (auto* p = findChild<QLabel*>(QStringLiteral("Label2_4")))
        p->setText(rights ? QStringLiteral("配股价格") : QStringLiteral("交易单价"));
    box(4)->setReadOnly(!m_entry || (action && !rights));
    box(5)->setReadOnly(!m_entry || action);
}

void TradesScreen::chooseAction(ledger::ActionKind kind) {
    m_actionKind = kind;
    box(8)->setText(QString::fromUtf8(ledger::actionTypeText(kind)));
    if (m_entryMode == EntryMode::Action) showEntryCaptions(true);
}

void TradesScreen::abandon() {
    if (!m_entry) return;
    if (!dialogs().confirm(this, QStringLiteral("你确认放弃吗"), QStringLiteral("放弃数据"))) return;
    m_trades->cancel();
    endEntry();
}

void TradesScreen::endEntry() {
    setState(false, false);
    if (m_trades->count() > 0) m_trades->moveLast();
    ShowTradeRecord();
}

}  // namespace hf
