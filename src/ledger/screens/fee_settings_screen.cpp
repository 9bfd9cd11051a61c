/*
 * Builds the commission settings dialog from the layout table, fills its two boxes from the ledger
 * as the screen loads, and writes them back when 保存 is pressed. load opens the ledger into m_db
 * and reads the settings, and only when both succeed does m_usable turn true; activated sends the
 * user back to the investment menu otherwise. save dereferences the m_db that load opened, and
 * after a successful save it rewrites both boxes from what saveFeeSettings returned.
 */
#include "ledger/screens/fee_settings_screen.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ledger/fees.h"
#include "ledger/screens/fee_settings_layout.h"
#include "ledger/screens/ledger_widgets.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;
namespace L = ledger::feeSettingsLayout;

}  // namespace

FeeSettingsScreen::FeeSettingsScreen(AppContext& context)
    : Screen(context, ScreenId::FeeSettings, QString::fromUtf8(L::kWindowTitle), L::kWindowWidth, L::kWindowHeight,
             kCream) {
    setObjectName(QStringLiteral("frmfysz"));
    const QFont font = screenFont(kSongTi, L::kPoints);
    makeLabel(this, QStringLiteral("Label1"), QString::fromUtf8(L::kTitleText), L::kTitle,
              screenFont(kSongTi, L::kTitlePoints, true), kDarkRed)
        ->setAlignment(Qt::AlignCenter);
    // Each row gives a caption placed kCaptionBelowTop under its box's top and a box named
    // Text<n>. For the first row the box stands at y 840 and its caption at 870. The boxes are not
    // kept here but found again by name just below.
    for (const auto& row : L::kSettingRows) {
        makeLabel(this, QStringLiteral("Label%1").arg(row.label), QString::fromUtf8(row.caption),
                  {L::kCaptionX, row.y + L::kCaptionBelowTop, L::kCaptionWidth, L::kCaptionHeight}, font, kBlack);
        auto* b = new QLineEdit(this);
        b->setObjectName(QStringLiteral("Text%1").arg(row.text));
        b->setGeometry(twips::rect({L::kBoxX, row.y, L::kBoxWidth, L::kBoxHeight}));
        b->setFont(font);
    }
    // These lookups depend on the names the loop gave: kSettingRows numbers the rate's box 1 and
    // the minimum's box 2.
    m_rate = findChild<QLineEdit*>(QStringLiteral("Text1"));
    m_minimum = findChild<QLineEdit*>(QStringLiteral("Text2"));
    makeLabel(this, QStringLiteral("Label4"), QString::fromUtf8(L::kNoteText), L::kNote,
              screenFont(kSongTi, L::kNotePoints), kNavy);
    auto* save = makeButton(this, QStringLiteral("Command1"), QString::fromUtf8(L::kSaveCaption), L::kSave, font);
    auto* exit = makeButton(this, QStringLiteral("Command2"), QString::fromUtf8(L::kExitCaption), L::kExit, font);
    connect(save, &QPushButton::clicked, this, [this] { this->save(); });
    // Leaving replaces this screen with the investment menu; unsaved text in the boxes is dropped.
    connect(exit, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::InvestMenu); });
}

FeeSettingsScreen::~FeeSettingsScreen() = default;

void FeeSettingsScreen::load() {
    // Either failure, the ledger not opening or the settings not read, has already been shown in
    // its message box, so the screen only stays unusable.
    const auto settings = openLedgerAndRead(dialogs(), this, context().appDir, m_db, ledger::loadFeeSettings);
    if (!settings) return;
    // percentText and fenText give the boxes the same text that save writes back after storing, so
    // both paths show one format.
    m_rate->setText(QString::fromStdString(ledger::percentText(settings->commissionPpm)));
    m_minimum->setText(QString::fromStdString(ledger::fenText(settings->commissionMinFen)));
    m_usable = true;
}

void FeeSettingsScreen::activated() {
    // Runs each time the screen is shown: after a failed load the screen gives way to the
    // investment menu instead of showing empty boxes.
    if (!m_usable) navigator().replace(this, ScreenId::InvestMenu);
}

void FeeSettingsScreen::save() {
    // Both boxes are passed trimmed. Parsing, checking and storing are left to saveFeeSettings,
    // and a refusal or database failure comes back in out.
    const auto out = ledger::saveFeeSettings(*m_db, m_rate->text().trimmed().toStdString(),
                                             m_minimum->text().trimmed().toStdString());
    // The boxes keep what the user typed so it can be corrected; showOutcome chooses the refusal's
    // message box or the database-failure one.
    if (!out) {
        showOutcome(dialogs(), this, out);
        return;
    }
    // Rewritten from the stored result rather than left as typed, so the boxes show the saved
    // values in load's format.
    m_rate->setText(QString::fromStdString(ledger::percentText(out->commissionPpm)));
    m_minimum->setText(QString::fromStdString(ledger::fenText(out->commissionMinFen)));
    dialogs().inform(this, QStringLiteral("费用设置已保存，新的交易按此计算费用"), QStringLiteral("费用设置"));
}

}  // namespace hf
