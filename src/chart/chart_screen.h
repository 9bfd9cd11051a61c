#pragma once

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QWidget>
#include <array>
#include <vector>

#include "chart/chart_session.h"
#include "chart/day_panel.h"
#include "shell/screen.h"

namespace hf {

// The chart area pict1: draws the window with the shared chart painter into a picture kept
// until the next draw, so covering and uncovering only repaints it, and moves the day cursor
// Li_sj (an inverted column over the picture) with the mouse.
class ChartView final : public QWidget {
    Q_OBJECT
public:
    explicit ChartView(QWidget* parent);

    void draw(const std::vector<StockDayRecord>& days, bool screeningSide);
    double cursorX() const { return m_cursorX; }
    const QImage& picture() const { return m_picture; }

signals:
    // A mouse button pressed at x twips of the area.
    void pressedAt(double xTwips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void renderPicture();

    std::vector<StockDayRecord> m_days;
    bool m_screeningSide = false;
    QImage m_picture;
    double m_cursorX;
};

// frmfx "盘后分析数据": one stock of the result list at a time.
class ChartScreen final : public Screen {
    Q_OBJECT
public:
    explicit ChartScreen(AppContext& context);

    void load() override;
    void activated() override;
    void closing() override;

    const ChartSession& session() const { return m_session; }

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
    // After a step: report a read failure, show the stock's name, day data and chart.
    void refresh(const Status& status, bool setCode);
    void showDayData();
    void drawChart();
    bool handleKey(QObject* watched, QKeyEvent* key);

    ChartSession m_session;
    QLabel* m_name = nullptr;
    QLineEdit* m_code = nullptr;
    ChartView* m_view = nullptr;
    std::array<QLabel*, kPanelValueCount> m_values{};
    bool m_leaving = false;
};

}  // namespace hf
