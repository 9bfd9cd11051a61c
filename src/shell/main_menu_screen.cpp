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

const QString kTitle = QStringLiteral("《禾丰》股市盘后技术分析系统");

}  // namespace

MainMenuScreen::MainMenuScreen(AppContext& context)
    : Screen(context, ScreenId::MainMenu, kTitle, 11400, 6585, kMenuGrey) {
    setObjectName(QStringLiteral("frmmain"));
    const QFont titleFont = screenFont(kKaiTi, 36, true);
    makeLabel(this, QStringLiteral("LabelShadow"), kTitle, 510, 110, 10800, 735, titleFont, kWhite);
    makeLabel(this, QStringLiteral("LabelTitle"), kTitle, 480, 120, 10800, 735, titleFont, kRed);
    makeLabel(this, QStringLiteral("LabelVersion"), QString::fromUtf8(programVersion()), 10800, 480, 600, 255,
              screenFont(kSongTi, 9), kRed);
    new RuleLine(this, 120, 840, 11280, 840, 3, kBlack);
    new RuleLine(this, 120, 6000, 11280, 6000, 3, kBlack);
    makeLabel(this, QStringLiteral("LabelNotice"),
              QStringLiteral("本系统仅供盘后技术分析参考，所用数据以交易所公布为准，不构成任何投资建议。"), 480, 6120,
              7900, 300, screenFont(kSongTi, 10.5), kRed);
    addScaleChoice();

    const QFont buttonFont = screenFont(kSongTi, 18, true);
    for (const auto& entry : kMainMenuButtons) {
        auto* button = new WrapButton(QString::fromUtf8(entry.caption), this);
        button->setObjectName(QString::fromLatin1(entry.name));
        button->setGeometry(twips::rect(entry.x, kMainMenuButtonTop, kMainMenuButtonWidth, kMainMenuButtonHeight));
        button->setFont(buttonFont);
        setButtonColour(button, kPeach);
        if (entry.ends)
            connect(button, &QPushButton::clicked, this, [this] { navigator().close(this); });
        else
            connect(button, &QPushButton::clicked, this, [this, target = entry.target] { go(target); });
    }

    // Shown on a first start, while neither market has a stock.
    m_firstStart = makeLabel(this, QStringLiteral("LabelFirstStart"),
                             QStringLiteral("尚无行情数据：点「数 据 追 加」，用「导入日线」导入交易软件的日线或CSV"),
                             480, 4860, 7740, 300, screenFont(kSongTi, 10.5, true), kNavy);
    m_demo = makeButton(this, QStringLiteral("CommandDemo"), QStringLiteral("载入演示行情（模拟数据）"), 8340, 4800,
                        2700, 420, screenFont(kSongTi, 10.5));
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
    showFirstStart();
}

namespace {

// The scale in effect: the one the program was started with.
double scaleInEffect() {
    return parseDisplayScale(qEnvironmentVariable("QT_SCALE_FACTOR").toStdString()).value_or(1.0);
}

QString percent(double scale) { return QStringLiteral("%1%").arg(static_cast<int>(scale * 100 + 0.5)); }

}  // namespace

void MainMenuScreen::addScaleChoice() {
    const QFont font = screenFont(kSongTi, 10.5);
    makeLabel(this, QStringLiteral("LabelScale"), QStringLiteral("显示比例"), 8520, 6120, 960, 300, font, kBlack);
    auto* choice = new QComboBox(this);
    choice->setObjectName(QStringLiteral("ComboScale"));
    choice->setGeometry(twips::rect(9480, 6090, 1320, 360));
    choice->setFont(font);
    for (double s : kDisplayScales) choice->addItem(percent(s), s);
    choice->setCurrentIndex(choice->findData(scaleInEffect()));
    connect(choice, &QComboBox::activated, this,
            [this, choice](int index) { chooseScale(choice->itemData(index).toDouble()); });
}

void MainMenuScreen::chooseScale(double scale) {
    const auto saved = readDisplayScale(displaySettingsPath());
    if (scale == saved.value_or(scaleInEffect())) return;
    if (auto st = writeDisplayScale(displaySettingsPath(), scale); !st) {
        dialogs().inform(this, QString::fromStdString(st.error().message()), QStringLiteral("显示比例"));
        return;
    }
    const QString question = QStringLiteral("显示比例已设为%1，重新启动后生效。现在重新启动吗？").arg(percent(scale));
    if (dialogs().confirm(this, question, QStringLiteral("显示比例"))) navigator().requestRestart();
}

void MainMenuScreen::go(ScreenId target) {
    if (navigator().canOpen(target)) navigator().replace(this, target);
}

}  // namespace hf
