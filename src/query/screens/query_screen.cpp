#include "query/screens/query_screen.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QShortcut>

#include "query/list_export.h"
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

const QString kNoStockTitle = QStringLiteral("无股票");

QGroupBox* frame(QWidget* parent, const QString& objectName, const QString& caption, double x, double y, double w,
                 double h) {
    auto* box = new QGroupBox(caption, parent);
    box->setObjectName(objectName);
    box->setGeometry(twips::rect(x, y, w, h));
    box->setFont(screenFont(kSongTi, 10.5, true));
    return box;
}

}  // namespace

QueryScreen::QueryScreen(AppContext& context)
    : Screen(context, ScreenId::Query, QStringLiteral("《禾丰》数据分析查询"), 8640, 5760, kPeach) {
    setObjectName(QStringLiteral("FRMSJCX"));
    const QFont heading = screenFont(kKaiTi, 26, true);
    auto* shadow = makeLabel(this, QStringLiteral("Label1_shadow"), QStringLiteral("禾丰数据分析查询"), 1230, 270, 6180,
                             600, heading, kDarkRed);
    auto* title = makeLabel(this, QStringLiteral("Label1"), QStringLiteral("禾丰数据分析查询"), 1200, 240, 6180, 600,
                            heading, kWhite);
    shadow->setAlignment(Qt::AlignCenter);
    title->setAlignment(Qt::AlignCenter);
    new RuleLine(this, 240, 960, 8400, 960, 2, kDarkRed);

    auto* orderFrame = frame(this, QStringLiteral("Frame4"), QString(), 360, 1080, 7920, 600);
    const char* optionCaptions[] = {"商品顺序", "涨跌率排列", "反转数排列", "量比排列"};
    for (int i = 0; i < 4; ++i) {
        auto* option = new QRadioButton(QString::fromUtf8(optionCaptions[i]), orderFrame);
        option->setObjectName(QStringLiteral("Option%1").arg(i + 1));
        option->setGeometry(twips::rect(360 + i * 1920, 150, 1800, 360));
        option->setFont(screenFont(kSongTi, 12, true));
        m_orderOptions[static_cast<size_t>(i)] = option;
    }

    struct ButtonSpec {
        int number;
        const char* caption;
    };
    struct FrameSpec {
        const char* name;
        const char* caption;
        double x;
        MarketButtons QueryScreen::*buttons;
        std::array<ButtonSpec, kMarketCount> perMarket;  // 沪 深 京 from the top
    };
    const FrameSpec frames[] = {
        {"Frame1",
         "全部个股查询",
         360,
         &QueryScreen::m_marketLists,
         {{{4, "沪市股票查询"}, {5, "深市股票查询"}, {8, "京市股票查询"}}}},
        {"Frame2",
         "信号个股查询",
         3060,
         &QueryScreen::m_signalLists,
         {{{7, "沪市信号个股"}, {6, "深市信号个股"}, {9, "京市信号个股"}}}},
        {"Frame3",
         "自设条件选股",
         5760,
         &QueryScreen::m_screening,
         {{{1, "沪市股票"}, {2, "深市股票"}, {10, "京市股票"}}}},
    };
    const QFont buttonFont = screenFont(kSongTi, 12, true);
    for (const FrameSpec& f : frames) {
        auto* box = frame(this, QString::fromLatin1(f.name), QString::fromUtf8(f.caption), f.x, 1860, 2520, 1980);
        for (std::size_t row = 0; row < kMarketCount; ++row) {
            const ButtonSpec& b = f.perMarket[row];
            (this->*f.buttons)[row] =
                makeButton(box, QStringLiteral("Command%1").arg(b.number), QString::fromUtf8(b.caption), 300,
                           330 + static_cast<double>(row) * 540, 1920, 480, buttonFont);
        }
    }
    m_wait = makeLabel(this, QStringLiteral("Label3"), QStringLiteral("请稍候！"), 360, 4020, 3000, 480,
                       screenFont(kSongTi, 18, true), kRed);
    m_wait->hide();
    m_back =
        makeButton(this, QStringLiteral("Command3"), QStringLiteral("退出分析查询"), 5760, 4020, 2520, 600, buttonFont);
    m_back->setToolTip(QStringLiteral("返回主界面"));
    // The watch list as one more list, and the export of the list built last.
    m_watch =
        makeButton(this, QStringLiteral("CommandWatch"), QStringLiteral("自选股"), 3480, 4020, 1080, 600, buttonFont);
    m_watch->setToolTip(QStringLiteral("自选股列表"));
    m_export =
        makeButton(this, QStringLiteral("CommandExport"), QStringLiteral("导出"), 4620, 4020, 1020, 600, buttonFont);
    m_export->setToolTip(QStringLiteral("把最近的股票列表导出为CSV文件（可用Excel打开）"));
    connect(m_watch, &QPushButton::clicked, this, &QueryScreen::watchList);
    connect(m_export, &QPushButton::clicked, this, &QueryScreen::exportList);
    // Typing a code or pinyin initials anywhere on the screen opens the jump list.
    m_jump = new JumpPopup(this, context.appDir);
    m_jump->setGeometry(twips::rect(2520, 1080, 3600, 3600));
    connect(m_jump, &JumpPopup::chosen, this, &QueryScreen::openJumped);
    makeLabel(this, QStringLiteral("Label2"), QStringLiteral("软件更新与使用说明请访问禾丰产品网站。"), 360, 5040, 7920,
              360, screenFont(kSongTi, 10.5), kNavy);

    for (const Market market : kMarkets) {
        const std::size_t at = marketIndex(market);
        connect(m_marketLists[at], &QPushButton::clicked, this, [this, market] { marketList(market); });
        connect(m_signalLists[at], &QPushButton::clicked, this, [this, market] { signalList(market); });
        connect(m_screening[at], &QPushButton::clicked, this, [this, market] { enterScreening(market); });
    }
    connect(m_back, &QPushButton::clicked, this, [this] {
        if (!m_building) navigator().replace(this, ScreenId::MainMenu);
    });
    // Esc presses "沪市股票".
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    connect(esc, &QShortcut::activated, m_screening[marketIndex(Market::Shanghai)], &QPushButton::click);
}

void QueryScreen::receive(const std::any& arguments) {
    if (const auto* request = std::any_cast<QueryRequest>(&arguments)) m_listSortTitle = request->listSortTitle;
}

void QueryScreen::load() { m_orderOptions[0]->setChecked(true); }

ListOrder QueryScreen::selectedOrder() const {
    if (m_orderOptions[1]->isChecked()) return ListOrder::ChangeRate;
    if (m_orderOptions[2]->isChecked()) return ListOrder::ReversalCount;
    if (m_orderOptions[3]->isChecked()) return ListOrder::VolumeRatio;
    return ListOrder::NameTable;
}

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
    if (m_building) return;
    setBuilding(true);
    const Store store(context().appDir);
    // Window events run once per stock, so the notice is painted and the screen stays live.
    auto list = build([] { QApplication::processEvents(); });
    Status written = list ? writeResultListOf(store, *list) : Status(list.error());
    // A report is shown while the screen still shows the build; OK returns it to idle.
    if (!written) {
        dialogs().inform(this, QString::fromStdString(written.error().message()), QStringLiteral("数据有误"));
        setBuilding(false);
        return;
    }
    if (list->empty()) {
        // A market without a name table is an empty list without a message.
        if (nameTableExists(store, market)) dialogs().inform(this, emptyMessage, kNoStockTitle);
        setBuilding(false);
        return;
    }
    setBuilding(false);
    navigator().replace(this, ChartRequest{.listSortTitle = m_listSortTitle});
}

void QueryScreen::marketList(Market market) {
    // The order is taken when the list starts and holds for every stock of it.
    const ListOrder order = selectedOrder();
    m_listSortTitle = sortKeyTitle(order);
    const Store store(context().appDir);
    buildAndShow(
        market, [&](const PerStock& perStock) { return buildMarketList(store, market, order, perStock); },
        QStringLiteral("没有找到股票"));
}

void QueryScreen::signalList(Market market) {
    m_listSortTitle.clear();
    const Store store(context().appDir);
    buildAndShow(
        market, [&](const PerStock& perStock) { return buildSignalList(store, market, perStock); },
        QStringLiteral("在最近中没有信号股票"));
}

void QueryScreen::enterScreening(Market market) {
    if (m_building) return;
    m_listSortTitle.clear();
    if (navigator().canOpen(ScreenId::Screening)) navigator().replace(this, ScreeningRequest{market});
}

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
    navigator().replace(this, ChartRequest{});
}

void QueryScreen::exportList() {
    if (m_building) return;
    const Store store(context().appDir);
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
    if (path.isEmpty()) return;
    if (auto s = exportListCsv(store, *list, path.toStdString(), m_listSortTitle); !s)
        dialogs().inform(this, QString::fromStdString(s.error().message()), QStringLiteral("导出股票列表"));
    else
        dialogs().inform(this, QStringLiteral("已导出%1只股票").arg(list->size()), QStringLiteral("导出股票列表"));
}

void QueryScreen::openJumped(const StockMatch& stock) {
    if (m_building) return;
    m_jump->hide();
    navigator().replace(this,
                        ChartRequest{.stock = ChartStock{stock.market, stock.code}, .listSortTitle = m_listSortTitle});
}

void QueryScreen::keyPressEvent(QKeyEvent* event) {
    if (opensJumpList(event) && !m_building && !m_jump->isVisible()) {
        m_jump->start(event->text());
        return;
    }
    Screen::keyPressEvent(event);
}

}  // namespace hf
