// The backtest's curves drawn at computed points: the frame around the values, each line's
// colour where its points say, the background where no line runs.
#include <gtest/gtest.h>

#include <algorithm>

#include "backtest/render/backtest_picture.h"
#include "shell/render/twips.h"

namespace hf {
namespace {

namespace L = backtestLayout;

QColor at(const QImage& image, QPointF twipsPoint) {
    return image.pixelColor(twips::px(twipsPoint.x()), twips::px(twipsPoint.y()));
}

TEST(BacktestPicture, FrameHoldsTheValuesAndZeroWithRoom) {
    CumulativeCurves c{{20240102, 20240103, 20240104}, {0.02, 0.02, 0.04}, {-0.01, -0.01, -0.01}};
    const CurveFrame f = curveFrame(c);
    EXPECT_DOUBLE_EQ(f.lo, -0.01 - 0.05 * 0.05);
    EXPECT_DOUBLE_EQ(f.hi, 0.04 + 0.05 * 0.05);
    EXPECT_EQ(curvePoint(f, 0, f.lo), QPointF(L::kPlotLeft, L::kPlotBottom));
    EXPECT_EQ(curvePoint(f, 2, f.hi), QPointF(L::kPlotRight, L::kPlotTop));
    EXPECT_DOUBLE_EQ(curvePoint(f, 1, 0).x(), (L::kPlotLeft + L::kPlotRight) / 2.0);
    // Only positive values: 0 is still the bottom edge (less the room).
    const CurveFrame up = curveFrame({{1, 2}, {0.1, 0.3}, {0.2, 0.2}});
    EXPECT_DOUBLE_EQ(up.lo, -0.3 * 0.05);
    // A lone day stands in the middle.
    EXPECT_DOUBLE_EQ(curvePoint(curveFrame({{1}, {0.01}, {0.0}}), 0, 0).x(), (L::kPlotLeft + L::kPlotRight) / 2.0);
}

TEST(BacktestPicture, LinesStandAtTheirComputedPoints) {
    const CumulativeCurves c{{20240102, 20240103, 20240104}, {0.02, 0.02, 0.04}, {-0.01, -0.01, -0.01}};
    const QImage image = renderBacktestSurface(c, twips::kTwipsPerPixel);
    ASSERT_EQ(image.width(), twips::px(L::kSurface.width));
    const CurveFrame f = curveFrame(c);
    const auto middle = [&](std::size_t i, double v) { return (curvePoint(f, i, v) + curvePoint(f, i + 1, v)) / 2; };
    // The flat first stretch of each line, half-way between its first two days.
    EXPECT_EQ(at(image, middle(0, 0.02)), QColor(L::kHitsColour));
    EXPECT_EQ(at(image, middle(0, -0.01)), QColor(L::kMarketColour));
    // Half-way up the signals' rise on the last stretch.
    const QPointF rise = (curvePoint(f, 1, 0.02) + curvePoint(f, 2, 0.04)) / 2;
    EXPECT_EQ(at(image, rise), QColor(L::kHitsColour));
    // Between the lines, away from every rule: the background.
    EXPECT_EQ(at(image, middle(0, 0.013)), QColor(L::kSurfaceColour));
}

// The scale's percentages stand right-aligned left of the plot, ending the label gap short of it,
// each level with its rule.
TEST(BacktestPicture, ScaleLabelsEndShortOfThePlot) {
    const CumulativeCurves c{{20240102, 20240103, 20240104}, {0.02, 0.02, 0.04}, {-0.01, -0.01, -0.01}};
    const int k = 5;  // twips per pixel
    const QImage image = renderBacktestSurface(c, k);
    const CurveFrame f = curveFrame(c);
    for (int tick = 0; tick < L::kScaleTicks; ++tick) {
        SCOPED_TRACE(tick);
        const double rule = curvePoint(f, 0, f.lo + (f.hi - f.lo) * tick / (L::kScaleTicks - 1)).y();
        int right = -1, top = image.height(), bottom = -1;
        for (int y = static_cast<int>(rule - L::kLabelHeight) / k; y < static_cast<int>(rule + L::kLabelHeight) / k;
             ++y)
            for (int x = 0; x < L::kPlotLeft / k; ++x)
                if (const QColor p = image.pixelColor(x, y); p.red() < 100 && p.green() < 100 && p.blue() < 100) {
                    right = std::max(right, x);
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0);
        EXPECT_LT(right * k, L::kPlotLeft - L::kScaleLabelGap);
        EXPECT_GE(right * k, L::kPlotLeft - L::kScaleLabelGap - 60);
        EXPECT_LT(top * k, rule);
        EXPECT_GT(bottom * k, rule);
    }
}

TEST(BacktestPicture, NoDaysDrawsTheEmptySurface) {
    const QImage image = renderBacktestSurface({}, twips::kTwipsPerPixel);
    const CurveFrame f = curveFrame({});
    // Half-way between two rules of the scale.
    EXPECT_EQ(at(image, curvePoint(f, 0, (f.hi - f.lo) / 8)), QColor(L::kSurfaceColour));
    EXPECT_EQ(at(image, curvePoint(f, 0, 0)), QColor(L::kZeroColour));
}

}  // namespace
}  // namespace hf
