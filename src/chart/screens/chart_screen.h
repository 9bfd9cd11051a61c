#pragma once

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>
#include <array>
#include <deque>
#include <map>
#include <optional>
#include <vector>

#include "chart/chart_session.h"
#include "chart/chart_view_model.h"
#include "chart/day_panel.h"
#include "chart/render/chart_picture.h"
#include "jump/stock_finder.h"
#include "shell/screen.h"
#include "shell/screen_requests.h"

namespace hf {

// The chart area pict1: draws the window with the shared chart painter into a picture kept
// until the next draw, so covering and uncovering only repaints it, and moves the day cursor
// Li_sj (an inverted column over the picture) with the mouse.
class ChartView final : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent);

    void draw(const std::vector<StockDayRecord>& days, bool screeningSide);
    // The chart of a session with options: its window, width and indicators.
    void draw(const ChartSession& session, const ChartOptions& options, bool screeningSide);
    double cursorX() const { return m_cursorX; }
    // The day cursor put on a day by the keyboard (the mouse moves it where it points).
    void placeCursor(double xTwips);
    // The crosshair's place in twips (nothing while the pointer is outside the price zone).
    std::optional<double> crosshairY() const { return m_crosshairY; }
    const QImage& picture() const { return m_picture; }
    // What the area shows, for the screen's picture.
    ChartFrame frame() const;

signals:
    // A mouse button pressed at x twips of the area.
    void pressedAt(double xTwips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void renderPicture();

    std::vector<StockDayRecord> m_days;
    bool m_screeningSide = false;
    std::int64_t m_width = kMaxShownDays;
    std::int64_t m_selected = 0;
    ChartOptions m_options;
    // The window's indicator values, owned here so a repaint never reads a session that moved on
    // (a deque: the spans into it stay valid as it grows).
    std::deque<std::vector<double>> m_seriesStore;
    WindowSeries m_series;
    QImage m_picture;
    double m_cursorX;
    std::optional<double> m_crosshairY;
    int m_priceDecimals = 2;  // of the crosshair's price: 3 for a fund
};

class JumpPopup;

// frmfx "盘后分析数据": one stock of the result list at a time.
class ChartScreen final : public Screen {
    Q_OBJECT
public:
    explicit ChartScreen(AppContext& context);

    void receive(const std::any& arguments) override;
    void load() override;
    void activated() override;
    void closing() override;

    // What the screen was opened with: its side, a jumped-to stock, where it returns.
    const ChartRequest& request() const { return m_request; }

    const ChartSession& session() const { return m_session; }
    const ChartOptions& options() const { return m_options; }
    QString statusText() const;
    // The whole screen as a picture, drawn from the same layout table as the widgets.
    QImage picture() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;

private:
    void nextStock();
    void previousStock();
    void earlierWindow();
    void laterWindow();
    void enterCode();
    void exitScreen();
    void zoom(int direction);
    void moveDay(int direction);
    // After a move by key the day cursor stands on the selected day, so the user sees which
    // day the panel shows (the buttons and the mouse leave it where the pointer put it).
    void cursorToSelectedDay();
    void switchLowerPane();
    void switchPriceLines();
    void switchAdjusted();
    // F9 and the period switch: daily, weekly, monthly bars, the cursor kept on the bar that
    // holds the day shown before.
    void switchPeriod();
    void showPeriod();
    // Hands the options to the session: the indicators and the formulas to compute. A formula
    // that can no longer be drawn gives way to the classic choice, and the status line says why.
    Status applyOptions();
    void addToWatch();
    void removeFromWatch();
    void toggleWatch();
    void savePicture();
    void jumpTo(const StockMatch& stock);
    void showStatus(const QString& text);
    void rememberOptions();
    void loadOptions();
    // After a step: report a read failure, show the stock's name, day data and chart.
    void refresh(const Status& status, bool setCode);
    void showDayData();
    void drawChart();
    bool handleKey(QObject* watched, QKeyEvent* key);

    ChartRequest m_request;
    ChartSession m_session;
    ChartOptions m_options;
    QLabel* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    QLabel* m_status = nullptr;
    QLabel* m_notice = nullptr;  // the panel's notice on a suspected ex-rights day
    ChartView* m_view = nullptr;
    JumpPopup* m_jump = nullptr;
    std::map<chart_layout::ChartTool, QToolButton*> m_tools;
    std::array<QLabel*, kPanelValueCount> m_values{};
    bool m_leaving = false;
};

}  // namespace hf
