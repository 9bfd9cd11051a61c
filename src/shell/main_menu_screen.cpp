/*
 * Builds the main menu: navigation buttons from its layout table, a first-start notice with a
 * demo-market button, and a display-scale choice. load prepares the store, reports every problem
 * in a single box, one per line, and then shows or hides the first-start items. Loading the demo
 * market refreshes those items in the same way. Choosing a scale saves it to the display settings
 * file and offers a restart, because a scale only takes effect when the program starts.
 */
#include "shell/main_menu_screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>

#include "base/version.h"
#include "import/demo_market.h"
#include "shell/dialogs.h"
#include "shell/display_scale.h"
#include "shell/menu_layouts.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"
#include "store/app_dir.h"
#include "store/startup.h"

namespace hf {
namespace {

using namespace palette;
namespace L = mainMenuLayout;

QString text(const char* utf8) { return QString::fromUtf8(utf8); }

}  // namespace

MainMenuScreen::MainMenuScreen(AppContext& context)
    : Screen(context, ScreenId::MainMenu, text(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight, kMenuGrey) {
    setObjectName(QStringLiteral("frmmain"));
    const QFont titleFont = screenFont(kKaiTi, L::kTitlePoints, true);
    // The title is drawn twice with the same text and font, white at kTitleShadow and then red at
    // kTitle; the later label lies above the earlier one.
    makeLabel(this, QStringLiteral("LabelShadow"), text(L::kWindowTitle), L::kTitleShadow, titleFont, kWhite);
    makeLabel(this, QStringLiteral("LabelTitle"), text(L::kWindowTitle), L::kTitle, titleFont, kRed);
    makeLabel(this, QStringLiteral("LabelVersion"), QString::fromUtf8(programVersion()), L::kVersion,
              screenFont(kSongTi, L::kVersionPoints), kRed);
    for (const int y : L::kRuleY) new RuleLine(this, L::kRuleLeft, y, L::kRuleRight, y, L::kRulePixels, kBlack);
    makeLabel(this, QStringLiteral("LabelNotice"), text(L::kNoticeText), L::kNotice,
              screenFont(kSongTi, L::kSmallPoints), kRed);
    addScaleChoice();

    const QFont buttonFont = screenFont(kSongTi, L::kButtonPoints, true);
    for (const auto& entry : L::kButtons) {
        auto* button = new WrapButton(text(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setGeometry(twips::rect(entry.box));
        button->setFont(buttonFont);
        setButtonColour(button, kPeach);
        // An entry marked ends closes this menu instead of opening another screen.
        if (entry.ends)
            connect(button, &QPushButton::clicked, this, [this] { navigator().close(this); });
        else
            connect(button, &QPushButton::clicked, this, [this, target = entry.target] { go(target); });
    }

    // Shown on a first start, while neither market has a stock.
    m_firstStart = makeLabel(this, QStringLiteral("LabelFirstStart"), text(L::kFirstStartText), L::kFirstStart,
                             screenFont(kSongTi, L::kSmallPoints, true), kNavy);
    m_demo = makeButton(this, QStringLiteral("CommandDemo"), text(L::kDemoCaption), L::kDemo,
                        screenFont(kSongTi, L::kSmallPoints));
    m_demo->setToolTip(QStringLiteral("程序随机生成的模拟行情，不是真实数据，仅供熟悉本系统"));
    connect(m_demo, &QPushButton::clicked, this, [this] { loadDemo(); });
}

void MainMenuScreen::load() {
    QStringList problems;
    for (const Error& e : prepareStore(context().appDir)) problems << QString::fromStdString(e.message());
    if (!problems.isEmpty()) dialogs().inform(this, problems.join(QLatin1Char('\n')), QStringLiteral("数据目录有误"));
    showFirstStart();
}

void MainMenuScreen::showFirstStart() {
    const bool empty = storeHasNoStocks(context().appDir);
    m_firstStart->setVisible(empty);
    m_demo->setVisible(empty);
    // The way to real data is the default: Enter opens the data append screen.
    auto* append = findChild<QPushButton*>(QStringLiteral("Command2"));
    append->setDefault(empty);
    // Focus is moved only on an empty store; otherwise it stays where it is.
    if (empty) append->setFocus();
}

void MainMenuScreen::loadDemo() {
    if (!dialogs().confirm(this,
                           QStringLiteral("演示行情是程序随机生成的模拟数据（%1只股票、%2个交易日），不是真实行情，"
                                          "仅供熟悉本系统。载入吗？")
                               .arg(DemoImportOptions{}.stocks)
                               .arg(DemoImportOptions{}.days),
                           QStringLiteral("载入演示行情")))
        return;
    // The wait cursor covers only the load and is restored before either report box appears,
    // whether or not the load failed.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto loaded = loadDemoMarket(context().appDir);
    QApplication::restoreOverrideCursor();
    if (!loaded) {
        dialogs().inform(this, QString::fromStdString(loaded.error().message()), QStringLiteral("载入演示行情"));
    } else {
        dialogs().inform(
            this,
            QStringLiteral("已载入演示行情（模拟数据）：代码%1个，日线%2条").arg(loaded->newStocks).arg(loaded->stored),
            QStringLiteral("载入演示行情"));
    }
    // The load may have added stocks, so the notice and the demo button are hidden once the store
    // is no longer empty.
    showFirstStart();
}

namespace {

// The scale in effect: the one the program was started with.
double scaleInEffect() {
    // The toolkit variable holds the scale the program was started with; unset, empty or not
    // offered counts as 1.
    return parseDisplayScale(qEnvironmentVariable("QT_SCALE_FACTOR").toStdString()).value_or(1.0);
}

// Rounds to a whole percent: 1.25 gives 125 + 0.5, cut to 125, shown as "125%".
QString percent(double scale) { return QStringLiteral("%1%").arg(static_cast<int>(scale * 100 + 0.5)); }

}  // namespace

void MainMenuScreen::addScaleChoice() {
    const QFont font = screenFont(kSongTi, L::kSmallPoints);
    makeLabel(this, QStringLiteral("LabelScale"), text(L::kScaleCaptionText), L::kScaleCaption, font, kBlack);
    auto* choice = new QComboBox(this);
    choice->setObjectName(QStringLiteral("ComboScale"));
    choice->setGeometry(twips::rect(L::kScale));
    choice->setFont(font);
    for (double s : kDisplayScales) choice->addItem(percent(s), s);
    // scaleInEffect returns only offered scales, so findData always finds an item here.
    choice->setCurrentIndex(choice->findData(scaleInEffect()));
    // activated fires only on a user's choice, not on the setCurrentIndex above, so building the
    // box writes no setting.
    connect(choice, &QComboBox::activated, this,
            [this, choice](int index) { chooseScale(choice->itemData(index).toDouble()); });
}

void MainMenuScreen::chooseScale(double scale) {
    const auto saved = readDisplayScale(displaySettingsPath());
    // Nothing is written when the choice equals the saved scale, or the scale in effect when none
    // is saved; e.g. started at 1.5 with no file, choosing 150% does nothing.
    if (scale == saved.value_or(scaleInEffect())) return;
    if (auto st = writeDisplayScale(displaySettingsPath(), scale); !st) {
        dialogs().inform(this, QString::fromStdString(st.error().message()), QStringLiteral("显示比例"));
        return;
    }
    const QString question = QStringLiteral("显示比例已设为%1，重新启动后生效。现在重新启动吗？").arg(percent(scale));
    // The scale stays saved even when the restart is declined, and then applies from the next
    // start.
    if (dialogs().confirm(this, question, QStringLiteral("显示比例"))) navigator().requestRestart();
}

void MainMenuScreen::go(ScreenId target) {
    if (navigator().canOpen(target)) navigator().replace(this, target);
}

}  // namespace hf
