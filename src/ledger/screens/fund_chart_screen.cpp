/*
 * Builds the fund trend chart window: a title, a drawing surface, start and end date labels, a
 * legend of coloured rule lines with captions, a notice, and a button back to the analysis screen.
 * load puts today's date into both labels. Each activation opens the ledger, reads the chart data
 * for today, copies its dates into the labels and hands the data to the surface. The surface
 * renders the data once into an image and only copies that image on each paint. When the ledger
 * cannot be opened or read, the surface still draws, from default data that carries the labels'
 * current dates.
 */
#include "ledger/screens/fund_chart_screen.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "base/numbers.h"
#include "ledger/ledger.h"
#include "ledger/render/fund_chart_layout.h"
#include "ledger/render/fund_chart_picture.h"
#include "ledger/screens/ledger_widgets.h"
#include "shell/dialogs.h"
#include "shell/render/fonts.h"
#include "shell/render/palette.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf {
namespace {

using namespace palette;
namespace L = ledger::fundChartLayout;

}  // namespace

// The chart surface keeps its picture and paints it whenever it is uncovered.
class FundChartScreen::Surface final : public QWidget {
public:
    explicit Surface(QWidget* parent) : QWidget(parent) { setObjectName(QStringLiteral("Pictzjt")); }
    // Renders the whole picture on each call, at the screen's twips-per-pixel scale, and schedules
    // a repaint. Uncovering the window therefore needs no new rendering.
    void draw(const ledger::FundChartData& data) {
        m_picture = ledger::renderFundSurface(data, twips::kTwipsPerPixel);
        update();
    }
    const QImage& picture() const { return m_picture; }

protected:
    // The grey fill covers whatever the image does not reach, including the whole widget before
    // the first draw, when m_picture is empty.
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), kLightGrey);
        p.drawImage(0, 0, m_picture);
    }

private:
    QImage m_picture;
};

FundChartScreen::FundChartScreen(AppContext& context)
    : Screen(context, ScreenId::FundChart, QStringLiteral("资金图"), L::kWindowWidth, L::kWindowHeight, kLightGrey) {
    setObjectName(QStringLiteral("frmzjt"));
    const QFont font = screenFont(kSongTi, L::kLabelPoints);
    // Every label here has this screen as its parent, so the lambda passes only what changes from
    // one label to the next.
    auto label = [&](const QString& name, const QString& text, const Box& b, const QFont& f, palette::Colour colour) {
        return makeLabel(this, name, text, b, f, colour);
    };
    label(QStringLiteral("Label1"), QString::fromUtf8(L::kTitleText), L::kTitle,
          screenFont(kSongTi, L::kTitlePoints, true), kRed)
        ->setAlignment(Qt::AlignCenter);
    m_surface = new Surface(this);
    m_surface->setGeometry(twips::rect(L::kSurface));
    m_startDate = label(QStringLiteral("Label5"), QString(), L::kStartDate, font, kBlack);
    m_endDate = label(QStringLiteral("Label6"), QString(), L::kEndDate, font, kBlack);
    // Each legend entry draws a horizontal rule kLegendLineBelowTop under the entry's top, from
    // kLegendLineFrom to kLegendLineTo in the entry's colour, and puts its caption at
    // kLegendLabelX on the entry's own y.
    for (const auto& l : L::kLegend) {
        const int y = l.y + L::kLegendLineBelowTop;
        auto* line = new RuleLine(this, L::kLegendLineFrom, y, L::kLegendLineTo, y, L::kLegendLinePixels, l.colour);
        line->setObjectName(QStringLiteral("Line%1").arg(l.line));
        label(QStringLiteral("Label%1").arg(l.label), QString::fromUtf8(l.caption),
              {L::kLegendLabelX, l.y, L::kLegendLabelWidth, L::kLegendLabelHeight}, font, kBlack);
    }
    label(QStringLiteral("Label7"), QString::fromUtf8(L::kNoticeText), L::kNotice,
          screenFont(kSongTi, L::kNoticePoints), kNavy)
        ->setWordWrap(true);
    auto* back = makeButton(this, QStringLiteral("Command1"), QString::fromUtf8(L::kBackCaption), L::kBack,
                            screenFont(kSongTi, L::kBackPoints, true));
    connect(back, &QPushButton::clicked, this, [this] { navigator().replace(this, ScreenId::Analysis); });
}

void FundChartScreen::load() {
    // Both labels start at today, so a first activation whose read fails still passes dates to the
    // surface.
    const std::string today = TodayText();
    m_endDate->setText(QString::fromStdString(today));
    m_startDate->setText(QString::fromStdString(today));
}

void FundChartScreen::activated() {
    const std::string today = TodayText();
    ledger::FundChartData data;
    // The labels' dates are the fallback. If the ledger cannot be opened or read, data keeps them
    // and the labels stay unchanged.
    data.endDate = m_endDate->text().toStdString();
    data.startDate = m_startDate->text().toStdString();
    std::unique_ptr<ledger::LedgerDb> db;
    // loadFundChart also needs today. The lambda captures it so openLedgerAndRead can call read
    // with the open ledger alone.
    const auto read = [&today](ledger::LedgerDb& ledger) { return ledger::loadFundChart(ledger, today); };
    // db lives only in this call: the ledger is opened again on each activation and released when
    // the function returns.
    if (auto loaded = openLedgerAndRead(dialogs(), this, context().appDir, db, read)) {
        // The dates of the oldest and the newest row drawn (today when there is none).
        data = std::move(*loaded);
        m_endDate->setText(QString::fromStdString(data.endDate));
        m_startDate->setText(QString::fromStdString(data.startDate));
    }
    // Drawn whether or not the read succeeded, so the previous picture is always replaced.
    m_surface->draw(data);
}

}  // namespace hf
