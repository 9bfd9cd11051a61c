#include "ledger/screens/fee_settings_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ledger/fees.h"
#include "ledger/ledger_error.h"
#include "ledger/screens/ledger_widgets.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;

}  // namespace

FeeSettingsScreen::FeeSettingsScreen(AppContext& context)
    : Screen(context, ScreenId::FeeSettings, QStringLiteral("费用设置"), 6600, 3600, kCream) {
    setObjectName(QStringLiteral("frmfysz"));
    const QFont font = screenFont(kSongTi, 12);
    makeLabel(this, QStringLiteral("Label1"), QStringLiteral("交易费用设置"), 0, 120, 6600, 450,
              screenFont(kSongTi, 18, true), kDarkRed)
        ->setAlignment(Qt::AlignCenter);
    auto box = [&](const char* label, const char* caption, const char* name, double y) {
        makeLabel(this, QString::fromLatin1(label), QString::fromUtf8(caption), 600, y + 30, 2400, 300, font, kBlack);
        auto* b = new QLineEdit(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setGeometry(twips::rect(3120, y, 2400, 360));
        b->setFont(font);
        return b;
    };
    m_rate = box("Label2", "佣金费率（%）", "Text1", 840);
    m_minimum = box("Label3", "每笔最低佣金（元）", "Text2", 1380);
    makeLabel(this, QStringLiteral("Label4"), QStringLiteral("印花税、过户费按交易日期适用的规定自动计算。"), 600, 1920,
              5400, 300, screenFont(kSongTi, 10.5), kNavy);
    auto* save = makeButton(this, QStringLiteral("Command1"), QStringLiteral("保存"), 1500, 2640, 1200, 495, font);
    auto* exit = makeButton(this, QStringLiteral("Command2"), QStringLiteral("退出"), 3900, 2640, 1200, 495, font);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    connect(exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
}

FeeSettingsScreen::~FeeSettingsScreen() = default;

void FeeSettingsScreen::load() {
    auto db = ledger::LedgerDb::open(context().appDir);
    if (!db) {
        dialogs().inform(this, QString::fromStdString(ledger::errorText(db.error())), QStringLiteral("账务数据库"));
        return;
    }
    m_db = std::move(*db);
    auto settings = ledger::loadFeeSettings(*m_db);
    if (!settings) {
        dialogs().inform(this, QString::fromStdString(ledger::errorText(settings.error())),
                         QStringLiteral("账务数据库"));
        return;
    }
    m_rate->setText(QString::fromStdString(ledger::percentText(settings->commissionPpm)));
    m_minimum->setText(QString::fromStdString(ledger::fenText(settings->commissionMinFen)));
    m_usable = true;
}

void FeeSettingsScreen::activated() {
    if (!m_usable) navigator().replace(this, ScreenId::InvestMenu);
}

void FeeSettingsScreen::save() {
    const auto out = ledger::saveFeeSettings(*m_db, m_rate->text().trimmed().toStdString(),
                                             m_minimum->text().trimmed().toStdString());
    if (!out) {
        showOutcome(dialogs(), this, out);
        return;
    }
    m_rate->setText(QString::fromStdString(ledger::percentText(out->commissionPpm)));
    m_minimum->setText(QString::fromStdString(ledger::fenText(out->commissionMinFen)));
    dialogs().inform(this, QStringLiteral("费用设置已保存，新的交易按此计算费用"), QStringLiteral("费用设置"));
}

}  // namespace hf
