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
#include "ledger/screens/trades_layout.h"
#include "ledger/trade_entry.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/screen_requests.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;
namespace L = ledger::tradesLayout;

QString trimmedText(const QLineEdit* box) { return box->text().trimmed(); }
// A stored number as the boxes show it: its shortest decimal form.
QString storedText(double v) { return QString::fromStdString(ledger::textOf(ledger::Value(v))); }
std::string utf8(const QString& s) { return s.toStdString(); }

}  // namespace

TradesScreen::TradesScreen(AppContext& context)
    : Screen(context, ScreenId::Trades, QString::fromUtf8(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight, kCream) {
    setObjectName(QStringLiteral("frmjygl"));
    buildTitle();
    buildEntryBoxes();
    buildButtons();
    buildActionRow();
    buildMarketQuestion();
    connectEntry();
    buildJumpLists();
}

void TradesScreen::buildTitle() {
    auto* title = makeLabel(this, QStringLiteral("Label1"), QString::fromUtf8(L::kTitleText), L::kTitle,
                            screenFont(kSongTi, L::kTitlePoints, true), kDarkRed);
    title->setAlignment(Qt::AlignCenter);
    for (int y : L::kRuleYs) new RuleLine(this, 0, y, L::kWindowWidth, y, L::kRulePixels, kRed);
}

// The eight boxes of a trade, each under its caption.
void TradesScreen::buildEntryBoxes() {
    const QFont font = screenFont(kSongTi, L::kPoints);
    int y = L::kEntryTop;
    for (const auto& row : L::kEntryRows) {
        makeLabel(this, QString::fromLatin1(row.label), QString::fromUtf8(row.caption), L::kEntryCaptionX,
                  y + L::kEntryCaptionBelowTop, L::kEntryCaptionWidth, L::kEntryCaptionHeight, font, kBlack);
        auto* b = new EntryBox(this);
        b->setObjectName(QStringLiteral("Text%1").arg(row.text));
        b->setGeometry(twips::rect(L::kEntryBoxX, y, L::kEntryBoxWidth, L::kEntryBoxHeight));
        b->setFont(font);
        b->setReadOnly(true);
        // The total, the name and the type are only ever shown: Tab passes them by.
        if (row.text >= 6) b->setFocusPolicy(Qt::ClickFocus);
        setTextColour(b, bgrColor(kDarkRed));
        y += L::kEntryStep;
    }
    const auto box = [this](int text) { return findChild<EntryBox*>(QStringLiteral("Text%1").arg(text)); };
    m_dateEdit = box(1);
    m_codeEdit = box(2);
    m_quantityEdit = box(3);
    m_priceEdit = box(4);
    m_feesEdit = box(5);
    m_totalEdit = box(6);
    m_nameEdit = box(7);
    m_typeEdit = box(8);
}

void TradesScreen::buildButtons() {
    const QFont bold = screenFont(kSongTi, L::kPoints, true);
    QPushButton* buttons[std::size(L::kButtonCaptions)];
    for (int i = 0; i < static_cast<int>(std::size(buttons)); ++i)
        buttons[i] = makeButton(this, QStringLiteral("Command%1").arg(i + 1), QString::fromUtf8(L::kButtonCaptions[i]),
                                L::kButtonX + L::kButtonStep * i, L::kButtonY, L::kButtonWidth, L::kButtonHeight, bold);
    m_buy = buttons[0];
    m_sell = buttons[1];
    m_save = buttons[2];
    m_abandon = buttons[3];
    m_exit = buttons[4];
    m_save->setEnabled(false);
    m_abandon->setEnabled(false);
}

void TradesScreen::buildActionRow() {
    const QFont font = screenFont(kSongTi, L::kPoints);
    const QFont bold = screenFont(kSongTi, L::kPoints, true);
    // The third kind of entry: a bonus issue, a cash dividend or a rights issue of a holding,
    // chosen in a row under the grid while such an entry is open.
    m_action =
        makeButton(this, QStringLiteral("Command7"), QString::fromUtf8(L::kActionCaption), L::kActionButton, bold);
    m_actionFrame = new QFrame(this);
    m_actionFrame->setObjectName(QStringLiteral("Frame2"));
    m_actionFrame->setGeometry(twips::rect(L::kActionFrame));
    for (int i = 0; i < 3; ++i) {
        auto* option =
            new QRadioButton(QString::fromUtf8(ledger::actionTypeText(ledger::kActionKinds[i])), m_actionFrame);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 3));
        option->setGeometry(twips::rect(L::kActionOptionX + L::kActionOptionStep * i, L::kActionOption.y,
                                        L::kActionOption.width, L::kActionOption.height));
        option->setFont(font);
        connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) chooseAction(ledger::kActionKinds[i]);
        });
        m_actionOptions[static_cast<size_t>(i)] = option;
    }
    m_actionFrame->hide();
    connect(m_action, &QPushButton::clicked, this, [this] { startEntry(EntryMode::Action); });
}

// Asks which market a code of both markets means.
void TradesScreen::buildMarketQuestion() {
    const QFont font = screenFont(kSongTi, L::kPoints);
    const QFont bold = screenFont(kSongTi, L::kPoints, true);
    m_marketFrame = new QFrame(this);
    m_marketFrame->setObjectName(QStringLiteral("Frame1"));
    m_marketFrame->setGeometry(twips::rect(L::kMarketFrame));
    m_marketFrame->setFrameShape(QFrame::Box);
    setBackground(m_marketFrame, kPeach);
    makeLabel(m_marketFrame, QStringLiteral("Label4"), QString::fromUtf8(L::kMarketQuestionText), L::kMarketQuestion,
              bold, kBlack);
    m_shanghaiOption = new QRadioButton(m_marketFrame);
    m_shanghaiOption->setObjectName(QStringLiteral("Option1"));
    m_shanghaiOption->setGeometry(twips::rect(L::kShanghaiOption));
    m_shanghaiOption->setFont(font);
    m_shenzhenOption = new QRadioButton(m_marketFrame);
    m_shenzhenOption->setObjectName(QStringLiteral("Option2"));
    m_shenzhenOption->setGeometry(twips::rect(L::kShenzhenOption));
    m_shenzhenOption->setFont(font);
    auto* confirm =
        makeButton(m_marketFrame, QStringLiteral("Command6"), QString::fromUtf8(L::kConfirmCaption), L::kConfirm, bold);
    m_marketFrame->hide();
    connect(confirm, &QPushButton::clicked, this, [this] { confirmMarket(); });
}

void TradesScreen::connectEntry() {
    connect(m_buy, &QPushButton::clicked, this, [this] { startEntry(EntryMode::Buy); });
    connect(m_sell, &QPushButton::clicked, this, [this] { startEntry(EntryMode::Sell); });
    connect(m_save, &QPushButton::clicked, this, [this] { save(); });
    connect(m_abandon, &QPushButton::clicked, this, [this] { abandon(); });
    connect(m_exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
    connect(m_dateEdit, &EntryBox::focusLost, this, [this] { checkDate(); });
    connect(m_codeEdit, &EntryBox::focusLost, this, [this] {
        m_codeJump->hide();
        lookupCode();
    });
    connect(m_quantityEdit, &EntryBox::focusLost, this,
            [this] { checkNumber(m_quantityEdit, ledger::Refusal::QuantityNotNumber); });
    connect(m_priceEdit, &EntryBox::focusLost, this,
            [this] { checkNumber(m_priceEdit, ledger::Refusal::PriceNotNumber); });
    connect(m_feesEdit, &EntryBox::focusLost, this,
            [this] { checkNumber(m_feesEdit, ledger::Refusal::FeesNotNumber); });
    // The fees and the total follow every change of the boxes, whether or not the focus events
    // of leaving a box reach the window.
    for (auto* b : {m_dateEdit, m_quantityEdit, m_priceEdit, m_feesEdit})
        connect(b, &QLineEdit::textChanged, this, [this] { refreshFeesAndTotal(); });
}

void TradesScreen::buildJumpLists() {
    // The jump list: during an entry it follows the code box and fills in the chosen stock;
    // outside one, typing a code or pinyin initials opens the chart of the chosen stock.
    m_codeJump = new JumpPopup(this, context().appDir, m_codeEdit);
    m_codeJump->setObjectName(QStringLiteral("JumpPopupCode"));
    m_codeJump->setGeometry(twips::rect(L::kCodeJump));
    m_codeJump->setEnterChooses(true);
    m_codeEdit->installEventFilter(m_codeJump);
    connect(m_codeEdit, &QLineEdit::textEdited, this, [this](const QString& text) {
        m_jumpedCode.clear();
        if (m_entry && !m_codeEdit->isReadOnly()) m_codeJump->showFor(text);
    });
    connect(m_codeJump, &JumpPopup::chosen, this, &TradesScreen::takeJumpedCode);
    m_chartJump = new JumpPopup(this, context().appDir);
    m_chartJump->setGeometry(twips::rect(L::kChartJump));
    connect(m_chartJump, &JumpPopup::chosen, this, &TradesScreen::openJumpedChart);
}

TradesScreen::~TradesScreen() {
    // The grid and the bar show the rows: they go first. The grid's own destruction sends
    // events that must not reach this screen's filter once it is no longer a grid.
    if (m_grid) m_grid->removeEventFilter(this);
    delete m_grid;
    delete m_navigatorBar;
    delete m_trades;
}

void TradesScreen::load() {
    // Without its name tables the screen closes at once: it does not touch the ledger either.
    if (!ledger::nameTablesExist(context().appDir)) return;
    auto trades = openLedgerAndRead(dialogs(), this, context().appDir, m_db, ledger::readTrades);
    if (!trades) return;
    m_usable = true;
    m_trades = new ScreenRows<ledger::Trade>(this);
    m_trades->replace(std::move(*trades));
    m_grid = new LedgerGrid(this, *m_trades, gridColumns(ledger::views::kTradesGrid));
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setGeometry(twips::rect(L::kGrid));
    m_grid->setFont(screenFont(kSongTi, L::kGridPoints));
    // The grid would take typed letters for its own search: they open the jump list instead.
    m_grid->installEventFilter(this);
    m_navigatorBar = new DataNavigator(this, *m_trades, QStringLiteral("Data1"));
    m_navigatorBar->setGeometry(twips::rect(L::kNavigator));
    m_navigatorBar->setGuard([this] { return leaveEntry(); });
    m_marketFrame->raise();
    connect(m_trades, &ShownRows::currentChanged, this, [this] {
        if (!m_saving) ShowTradeRecord();
    });
    // The boxes start blank: a row shows once the user moves to it.
    showTrade(ledger::Trade{});
}

void TradesScreen::activated() {
    if (!m_usable) navigator().replace(this, ScreenId::InvestMenu);
}

void TradesScreen::closing() {
    // An open entry is dropped; nothing is written.
    m_newTrade.reset();
}

const ledger::Trade* TradesScreen::shownTrade() const {
    if (m_newTrade) return &*m_newTrade;
    return m_trades ? m_trades->current() : nullptr;
}

void TradesScreen::ShowTradeRecord() {
    const ledger::Trade* shown = shownTrade();
    showTrade(shown ? *shown : ledger::Trade{});
}

void TradesScreen::showTrade(const ledger::Trade& t) {
    m_dateEdit->setText(QString::fromStdString(t.date));
    m_codeEdit->setText(QString::fromStdString(t.code));
    m_quantityEdit->setText(storedText(t.quantity));
    m_priceEdit->setText(storedText(t.price));
    m_feesEdit->setText(storedText(t.fees));
    m_totalEdit->setText(storedText(t.total));
    m_nameEdit->setText(QString::fromStdString(t.name));
    m_typeEdit->setText(QString::fromStdString(t.type));
}

std::array<EntryBox*, 8> TradesScreen::entryBoxes() const {
    return {m_dateEdit, m_codeEdit, m_quantityEdit, m_priceEdit, m_feesEdit, m_totalEdit, m_nameEdit, m_typeEdit};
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
    for (auto* b : {m_dateEdit, m_codeEdit, m_quantityEdit, m_priceEdit, m_feesEdit}) b->setReadOnly(!entry);
    m_marketFrame->setVisible(waiting);
    if (!entry) m_codeJump->hide();
}

bool TradesScreen::leaveEntry() {
    if (!m_entry) return true;
    if (m_waiting || !dialogs().confirm(this, QStringLiteral("放弃当前输入吗"), QStringLiteral("放弃数据")))
        return false;
    m_newTrade.reset();
    endEntry();
    return true;
}

void TradesScreen::refreshFeesAndTotal() {
    const auto side = entrySide();
    if (!m_entry || !side || m_filling) return;
    m_filling = true;
    // The calculator fills the fee box as long as it holds what the calculator (or the start of
    // the entry) put there: fees the user typed stay.
    if (m_feesEdit->text() == m_suggestedFees) {
        const ledger::FeeRequest request{
            utf8(m_codeEdit->text().trimmed()),  marketForCode(),         *side, utf8(m_quantityEdit->text().trimmed()),
            utf8(m_priceEdit->text().trimmed()), utf8(m_dateEdit->text())};
        auto fees = ledger::suggestFees(*m_db, request);
        if (fees) {
            m_suggestedFees = QString::fromStdString(ledger::fenText(fees->total()));
            m_feesEdit->setText(m_suggestedFees);
        }
    }
    const double q = leadingNumber(utf8(m_quantityEdit->text()));
    const double p = leadingNumber(utf8(m_priceEdit->text()));
    const double f = leadingNumber(utf8(m_feesEdit->text()));
    m_totalEdit->setText(QString::fromStdString(ledger::tradeTotalText(*side, q, p, f)));
    m_filling = false;
}

std::optional<ledger::Side> TradesScreen::entrySide() const {
    if (m_entryMode == EntryMode::Buy) return ledger::Side::Buy;
    if (m_entryMode == EntryMode::Sell) return ledger::Side::Sell;
    return std::nullopt;
}

void TradesScreen::startEntry(EntryMode mode) {
    m_entryMode = mode;
    const std::string today = TodayText();
    m_newTrade = ledger::Trade{};
    m_newTrade->date = today;
    if (mode == EntryMode::Sell) m_newTrade->type = ledger::schema::tradeType::kSell;
    setState(true, false);
    ShowTradeRecord();
    m_dateEdit->setText(QString::fromStdString(today));
    namespace tt = ledger::schema::tradeType;
    m_typeEdit->setText(mode == EntryMode::Buy    ? QString::fromUtf8(tt::kBuy)
                        : mode == EntryMode::Sell ? QString::fromUtf8(tt::kSell)
                                                  : QString());
    m_suggestedFees = m_feesEdit->text();
    if (mode == EntryMode::Action) {
        showEntryCaptions(true);
        m_actionOptions[0]->setChecked(true);
        chooseAction(ledger::kActionKinds[0]);
    }
    m_codeEdit->setFocus();
}

void TradesScreen::checkDate() {
    if (!m_entry || m_dateEdit->isReadOnly() || m_checking) return;
    if (ledger::isDecimal(utf8(trimmedText(m_dateEdit)))) return;
    m_checking = true;
    showRefusal(dialogs(), this, ledger::Refusal::BadDate);
    m_dateEdit->setFocus();
    m_checking = false;
}

void TradesScreen::lookupCode() {
    if (!m_entry || m_codeEdit->isReadOnly() || m_checking) return;
    // The user has just chosen this stock, market and all, in the jump list.
    if (!m_jumpedCode.isEmpty() && m_jumpedCode == trimmedText(m_codeEdit)) return;
    // An empty box is not a wrong code: the focus may just pass it, as when the date above it
    // is clicked first. The save asks for a code.
    if (trimmedText(m_codeEdit).isEmpty()) return;
    auto found = ledger::lookupCode(context().appDir, utf8(trimmedText(m_codeEdit)));
    if (!found) {
        showError(dialogs(), this, found.error(),
                  QString::fromStdString(ledger::refusalTitle(ledger::Refusal::CodeNotFound)));
        return;
    }
    const auto& sh = found->shanghaiName;
    const auto& sz = found->shenzhenName;
    if (sh && sz) {
        m_tradeMarket.reset();
        m_marketCode = trimmedText(m_codeEdit);
        m_shName = QString::fromStdString(*sh);
        m_szName = QString::fromStdString(*sz);
        m_shanghaiOption->setText(m_shName);
        m_shenzhenOption->setText(m_szName);
        // Neither option selected: the group has to let go of its checked button first.
        m_shanghaiOption->setAutoExclusive(false);
        m_shenzhenOption->setAutoExclusive(false);
        m_shanghaiOption->setChecked(false);
        m_shenzhenOption->setChecked(false);
        m_shanghaiOption->setAutoExclusive(true);
        m_shenzhenOption->setAutoExclusive(true);
        // The entry waits for the choice: the buttons that end it stay disabled meanwhile.
        setState(true, true);
        m_marketFrame->raise();
    } else if (const auto markets = found->markets(); markets.size() == 1) {
        // In one market only (a Beijing code never shares its number with a Shanghai or
        // Shenzhen one, so the choice above is between those two).
        m_tradeMarket = markets.front();
        m_marketCode = trimmedText(m_codeEdit);
        m_nameEdit->setText(QString::fromStdString(*found->nameIn(markets.front())));
        // A code of one market typed while a choice was pending settles the market: the wait
        // ends with this stock's name, not the name of the code that asked for the choice.
        if (m_waiting) setState(true, false);
    } else {
        m_checking = true;
        showRefusal(dialogs(), this, ledger::Refusal::CodeNotFound);
        m_codeEdit->setText(QString());
        m_checking = false;
    }
}

void TradesScreen::takeJumpedCode(const StockMatch& stock) {
    m_codeJump->hide();
    if (!m_entry || m_codeEdit->isReadOnly()) return;
    const QString code = QString::fromStdString(stock.code);
    m_codeEdit->setText(code);
    // The name as the name table holds it, as the lookup shows it.
    auto found = ledger::lookupCode(context().appDir, stock.code);
    const auto name = found ? found->nameIn(stock.market) : std::optional<std::string>();
    m_tradeMarket = stock.market;
    m_marketCode = code;
    m_jumpedCode = code;
    m_nameEdit->setText(QString::fromStdString(name ? *name : stock.name));
    if (m_waiting) setState(true, false);
    m_quantityEdit->setFocus();
    m_quantityEdit->selectAll();
}

void TradesScreen::openJumpedChart(const StockMatch& stock) {
    m_chartJump->hide();
    if (m_entry) return;
    navigator().replace(this,
                        ChartRequest{.stock = ChartStock{stock.market, stock.code}, .returnTo = ScreenId::Trades});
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
    if (m_shanghaiOption->isChecked() && !m_shenzhenOption->isChecked()) m_tradeMarket = Market::Shanghai;
    if (m_shenzhenOption->isChecked() && !m_shanghaiOption->isChecked()) m_tradeMarket = Market::Shenzhen;
    if (!m_tradeMarket) return;
    setState(true, false);
    m_nameEdit->setText(m_tradeMarket == Market::Shanghai ? m_shName : m_szName);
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
    const double q = leadingNumber(utf8(m_quantityEdit->text()));
    const double p = leadingNumber(utf8(m_priceEdit->text()));
    const double f = leadingNumber(utf8(m_feesEdit->text()));
    m_totalEdit->setText(QString::fromStdString(ledger::tradeTotalText(*side, q, p, f)));
}

void TradesScreen::save() {
    if (!m_entry) return;
    if (!dialogs().confirm(this, QStringLiteral("保存后将不能更改，你确认吗？"), QStringLiteral("保存数据"))) {
        m_newTrade.reset();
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
    r.date = utf8(m_dateEdit->text());
    r.code = utf8(m_codeEdit->text());
    // The market chosen for this very code; a code typed since is looked up by the save.
    r.market = marketForCode();
    r.quantity = utf8(m_quantityEdit->text());
    r.price = utf8(m_priceEdit->text());
    r.fees = utf8(m_feesEdit->text());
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
    std::array<QString, 8> typed;
    const auto boxes = entryBoxes();
    for (size_t i = 0; i < boxes.size(); ++i) typed[i] = boxes[i]->text();
    const QString suggested = m_suggestedFees;
    const EntryMode mode = m_entryMode;
    const ledger::ActionKind kind = m_actionKind;
    m_newTrade.reset();
    if (auto trades = ledger::readTrades(*m_db); trades)
        m_trades->replace(std::move(*trades));
    else
        showFailure(dialogs(), this, trades.error());
    endEntry();
    if (!refused) return;
    startEntry(mode);
    if (mode == EntryMode::Action) {
        m_actionOptions[static_cast<size_t>(kind)]->setChecked(true);
        chooseAction(kind);
    }
    for (size_t i = 0; i < boxes.size(); ++i) boxes[i]->setText(typed[i]);
    m_suggestedFees = suggested;
}

ledger::MarketChoice TradesScreen::marketForCode() const {
    return m_marketCode == trimmedText(m_codeEdit) ? m_tradeMarket : std::nullopt;
}

void TradesScreen::saveAction() {
    ledger::ActionRequest r;
    r.kind = m_actionKind;
    r.date = utf8(m_dateEdit->text());
    r.code = utf8(m_codeEdit->text());
    r.market = marketForCode();
    r.per10 = utf8(m_quantityEdit->text());
    r.price = utf8(m_priceEdit->text());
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
    m_priceEdit->setReadOnly(!m_entry || (action && !rights));
    m_feesEdit->setReadOnly(!m_entry || action);
}

void TradesScreen::chooseAction(ledger::ActionKind kind) {
    m_actionKind = kind;
    m_typeEdit->setText(QString::fromUtf8(ledger::actionTypeText(kind)));
    if (m_entryMode == EntryMode::Action) showEntryCaptions(true);
}

void TradesScreen::abandon() {
    if (!m_entry) return;
    if (!dialogs().confirm(this, QStringLiteral("你确认放弃吗"), QStringLiteral("放弃数据"))) return;
    m_newTrade.reset();
    endEntry();
}

void TradesScreen::endEntry() {
    setState(false, false);
    if (m_trades->count() > 0) m_trades->moveLast();
    ShowTradeRecord();
}

}  // namespace hf
