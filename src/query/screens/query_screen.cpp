/*
 * Builds the data-query screen: the list-order options, three frames of per-market buttons (full
 * list, signal list, screening), the back, watch-list and export buttons, and a jump popup that
 * opens on typing. A market or signal button runs buildAndShow, which uses setBuilding to disable
 * the controls and show the wait notice, writes the built list to the store, then replaces this
 * screen with the chart. The watch list takes the same write-then-chart path without the notice.
 * m_building is the shared guard that the handlers check before acting. m_listSortTitle follows
 * the list built or shown last and goes both to the chart and to the CSV export.
 */
#include "query/screens/query_screen.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QShortcut>

#include "query/list_export.h"
#include "query/screens/query_layout.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/screen_requests.h"
#include "shell/widgets.h"
#include "store/store.h"
#include "watch/watch_lists.h"

namespace hf {
namespace {

using namespace palette;
namespace L = queryLayout;

// Layout captions are UTF-8 C strings, so each one passes through here to become a QString.
QString q(const char* s) { return QString::fromUtf8(s); }

const QString kNoStockTitle = QStringLiteral("无股票");

// Makes a bold group box at a layout box given in twips, converted to pixels by twips::rect, and
// keeps the object name given.
QGroupBox* frame(QWidget* parent, const char* objectName, const char* caption, const Box& box) {
    auto* frame = new QGroupBox(q(caption), parent);
    frame->setObjectName(QString::fromLatin1(objectName));
    frame->setGeometry(twips::rect(box));
    frame->setFont(screenFont(kSongTi, L::kFramePoints, true));
    return frame;
}

}  // namespace

QueryScreen::QueryScreen(AppContext& context)
    : Screen(context, ScreenId::Query, q(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight, kPeach) {
    setObjectName(QStringLiteral("FRMSJCX"));
    const QFont heading = screenFont(kKaiTi, L::kTitlePoints, true);
    auto* shadow =
        makeLabel(this, QStringLiteral("Label1_shadow"), q(L::kTitleText), L::kTitleShadow, heading, kDarkRed);
    auto* title = makeLabel(this, QStringLiteral("Label1"), q(L::kTitleText), L::kTitle, heading, kWhite);
    shadow->setAlignment(Qt::AlignCenter);
    title->setAlignment(Qt::AlignCenter);
    new RuleLine(this, L::kRuleLeft, L::kRuleY, L::kRuleRight, L::kRuleY, L::kRulePixels, kDarkRed);

    const QFont buttonFont = screenFont(kSongTi, L::kButtonPoints, true);
    auto* orderFrame = frame(this, "Frame4", "", L::kOrderFrame);
    // Option i takes caption i and is named Option(i+1); selectedOrder reads the options back
    // through the same indices 0..3.
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(q(L::kOrderCaptions[i]), orderFrame);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        option->setGeometry(twips::rect(L::orderOptionBox(i)));
        option->setFont(buttonFont);
        m_orderOptions[static_cast<size_t>(i)] = option;
    }

    // One frame per list kind with one button per market row; a button is stored at its row index
    // and looked up later by marketIndex, so the perMarket rows must follow that index.
    auto placeFrame = [&](const L::ListFrame& f, MarketButtons& buttons) {
        auto* box = frame(this, f.name, f.caption, L::boxOf(f));
        for (std::size_t row = 0; row < kMarketCount; ++row) {
            const L::MarketButton& b = f.perMarket[row];
            buttons[row] = makeButton(box, QStringLiteral("Command%1").arg(b.command), q(b.caption),
                                      L::listButtonBox(static_cast<int>(row)), buttonFont);
        }
    };
    placeFrame(L::kMarketListFrame, m_marketLists);
    placeFrame(L::kSignalListFrame, m_signalLists);
    placeFrame(L::kScreeningFrame, m_screening);
    m_wait = makeLabel(this, QStringLiteral("Label3"), q(L::kWaitText), L::kWait,
                       screenFont(kSongTi, L::kWaitPoints, true), kRed);
    // Stays hidden until setBuilding(true) shows it for the length of a build.
    m_wait->hide();
    m_back = makeButton(this, q(L::kBackName), q(L::kBackCaption), L::kBack, buttonFont);
    m_back->setToolTip(QStringLiteral("返回主界面"));
    // The watch list as one more list, and the export of the list built last.
    m_watch = makeButton(this, q(L::kWatchName), q(L::kWatchCaption), L::kWatch, buttonFont);
    m_watch->setToolTip(QStringLiteral("自选股列表"));
    m_export = makeButton(this, q(L::kExportName), q(L::kExportCaption), L::kExport, buttonFont);
    m_export->setToolTip(QStringLiteral("把最近的股票列表导出为CSV文件（可用Excel打开）"));
    connect(m_watch, &QPushButton::clicked, this, &QueryScreen::watchList);
    connect(m_export, &QPushButton::clicked, this, &QueryScreen::exportList);
    // Typing a code or pinyin initials anywhere on the screen opens the jump list.
    m_jump = new JumpPopup(this, context.appDir);
    m_jump->setGeometry(twips::rect(L::kJumpList));
    connect(m_jump, &JumpPopup::chosen, this, &QueryScreen::openJumped);
    makeLabel(this, QStringLiteral("Label2"), q(L::kFooterText), L::kFooter, screenFont(kSongTi, L::kFooterPoints),
              kNavy);

    for (const Market market : kMarkets) {
        const std::size_t at = marketIndex(market);
        // Each lambda captures its own market by value, so each button builds the list of its own
        // market.
        connect(m_marketLists[at], &QPushButton::clicked, this, [this, market] { marketList(market); });
        connect(m_signalLists[at], &QPushButton::clicked, this, [this, market] { signalList(market); });
        connect(m_screening[at], &QPushButton::clicked, this, [this, market] { enterScreening(market); });
    }
    connect(m_back, &QPushButton::clicked, this, [this] {
        // The back button is already disabled during a build; this check also covers a click that
        // is delivered while m_building is set.
        if (!m_building) navigator().replace(this, ScreenId::MainMenu);
    });
    // Esc presses "沪市股票".
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // QAbstractButton::click does nothing on a disabled button, so Esc has no effect while a build
    // has the buttons disabled.
    connect(esc, &QShortcut::activated, m_screening[marketIndex(Market::Shanghai)], &QPushButton::click);
}

void QueryScreen::receive(const std::any& arguments) {
    // Only a QueryRequest carries a title; any other argument leaves m_listSortTitle as it was.
    if (const auto* request = std::any_cast<QueryRequest>(&arguments)) m_listSortTitle = request->listSortTitle;
}

// Each load checks the first option again, which selectedOrder maps to NameTable.
void QueryScreen::load() { m_orderOptions[0]->setChecked(true); }

// Options 2, 3 and 4 are tested in turn; the first option, or no option checked, falls through to
// NameTable.
ListOrder QueryScreen::selectedOrder() const {
    if (m_orderOptions[1]->isChecked()) return ListOrder::ChangeRate;
    if (m_orderOptions[2]->isChecked()) return ListOrder::ReversalCount;
    if (m_orderOptions[3]->isChecked()) return ListOrder::VolumeRatio;
    return ListOrder::NameTable;
}

// Enables or disables every market button and the back, watch and export buttons together; the
// order options and the jump popup are not touched here.
void QueryScreen::setBuilding(bool building) {
    m_building = building;
    m_wait->setVisible(building);
    for (const MarketButtons* buttons : {&m_marketLists, &m_signalLists, &m_screening})
        for (QPushButton* b : *buttons) b->setEnabled(!building);
    m_back->setEnabled(!building);
    m_watch->setEnabled(!building);
    m_export->setEnabled(!building);
}

void QueryScreen::buildAndShow(Market market,
                               const std::function<Result<std::vector<ResultRecord>>(const PerStock&)>& build,
                               const QString& emptyMessage) {
    // A second request while a build runs is dropped, because the processEvents callback can
    // deliver clicks in the middle of a build.
    if (m_building) return;
    setBuilding(true);
    const Store store(context().appDir);
    // Window events run once per stock, so the notice is painted and the screen stays live.
    auto list = build([] { QApplication::processEvents(); });
    // A failed build and a failed write end up in the same Status, so both are reported through
    // the one dialog below.
    Status written = list ? writeResultListOf(store, *list) : Status(list.error());
    // A report is shown while the screen still shows the build; OK returns it to idle.
    if (!written) {
        dialogs().inform(this, QString::fromStdString(written.error().message()), QStringLiteral("数据有误"));
        setBuilding(false);
        return;
    }
    // The list was written even when it is empty; only the navigation to the chart is skipped.
    if (list->empty()) {
        // A market without a name table is an empty list without a message.
        if (nameTableExists(store, market)) dialogs().inform(this, emptyMessage, kNoStockTitle);
        setBuilding(false);
        return;
    }
    // The screen goes back to idle before the replace, so it is enabled again if it is shown
    // later.
    setBuilding(false);
    navigator().replace(this, ChartRequest{.listSortTitle = m_listSortTitle});
}

void QueryScreen::marketList(Market market) {
    // The order is taken when the list starts and holds for every stock of it.
    const ListOrder order = selectedOrder();
    // The title comes from the same order the build uses, so the chart and a later export label
    // the sort key consistently.
    m_listSortTitle = sortKeyTitle(order);
    const Store store(context().appDir);
    // The lambda captures store and market by reference; this is sound only because buildAndShow
    // calls it before returning.
    buildAndShow(
        market, [&](const PerStock& perStock) { return buildMarketList(store, market, order, perStock); },
        QStringLiteral("没有找到股票"));
}

void QueryScreen::signalList(Market market) {
    // Signal lists have no sort key, so the chart and the export get an empty title.
    m_listSortTitle.clear();
    const Store store(context().appDir);
    buildAndShow(
        market, [&](const PerStock& perStock) { return buildSignalList(store, market, perStock); },
        QStringLiteral("在最近中没有信号股票"));
}

void QueryScreen::enterScreening(Market market) {
    if (m_building) return;
    m_listSortTitle.clear();
    // The title is cleared even when the navigator refuses to open the screening screen and this
    // screen stays shown.
    if (navigator().canOpen(ScreenId::Screening)) navigator().replace(this, ScreeningRequest{market});
}

// Follows buildAndShow's write-then-chart path, but without the wait notice or the name-table
// check, so an empty watch list is always reported.
void QueryScreen::watchList() {
    if (m_building) return;
    m_listSortTitle.clear();
    const Store store(context().appDir);
    auto list = buildWatchResultList(store);
    Status written = list ? writeResultListOf(store, *list) : Status(list.error());
    if (!written) {
        dialogs().inform(this, QString::fromStdString(written.error().message()), QStringLiteral("数据有误"));
        return;
    }
    if (list->empty()) {
        dialogs().inform(this, QStringLiteral("自选股中没有股票"), kNoStockTitle);
        return;
    }
    // A default ChartRequest carries no sort title, which matches the cleared m_listSortTitle.
    navigator().replace(this, ChartRequest{});
}

void QueryScreen::exportList() {
    if (m_building) return;
    const Store store(context().appDir);
    // Exports the result list file as last written by any list path, not a list held in memory, so
    // it still works after the chart has been shown.
    auto list = readResultList(store.appFilePath(kResultListFileName));
    if (!list) {
        dialogs().inform(this, QString::fromStdString(list.error().message()), QStringLiteral("数据有误"));
        return;
    }
    if (list->empty()) {
        dialogs().inform(this, QStringLiteral("没有可导出的股票列表"), kNoStockTitle);
        return;
    }
    const QString path = dialogs().saveFile(this, QStringLiteral("导出股票列表"), QStringLiteral("股票列表.csv"),
                                            QStringLiteral("CSV 文件 (*.csv)"));
    // An empty path means the save dialog was cancelled, and nothing is written.
    if (path.isEmpty()) return;
    // The title of the list built last is passed along; it can be empty when the file came from a
    // signal or watch list.
    if (auto s = exportListCsv(store, *list, path.toStdString(), m_listSortTitle); !s)
        dialogs().inform(this, QString::fromStdString(s.error().message()), QStringLiteral("导出股票列表"));
    else
        dialogs().inform(this, QStringLiteral("已导出%1只股票").arg(list->size()), QStringLiteral("导出股票列表"));
}

void QueryScreen::openJumped(const StockMatch& stock) {
    if (m_building) return;
    // The popup is hidden before the replace so it does not stay open over the next screen.
    m_jump->hide();
    navigator().replace(this,
                        ChartRequest{.stock = ChartStock{stock.market, stock.code}, .listSortTitle = m_listSortTitle});
}

void QueryScreen::keyPressEvent(QKeyEvent* event) {
    // A key that opens the jump list starts it with the typed text, but only when idle and the
    // popup is not already shown; any other key goes to Screen's handler.
    if (opensJumpList(event) && !m_building && !m_jump->isVisible()) {
        m_jump->start(event->text());
        return;
    }
    Screen::keyPressEvent(event);
}

}  // namespace hf
