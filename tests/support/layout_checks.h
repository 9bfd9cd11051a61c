#pragma once

#include <gtest/gtest.h>

#include <QRect>
#include <QString>
#include <QWidget>
#include <algorithm>
#include <vector>

#include "base/box.h"
#include "shell/render/twips.h"
#include "shell/widgets.h"

namespace hf::test {

// Checks that the control of that object name, found anywhere under the screen, stands at the
// box of a layout table (in twips of its parent) with its font at the table's points.
inline void expectPlaced(QWidget* screen, const char* name, const Box& box, double points) {
    SCOPED_TRACE(name);
    auto* w = screen->findChild<QWidget*>(QString::fromLatin1(name));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->geometry(), twips::rect(box));
    EXPECT_DOUBLE_EQ(w->font().pointSizeF(), points);
}

// A horizontal or vertical rule of a layout table: from (x1, y1) to (x2, y2) in twips.
struct RuleAt {
    int x1, y1, x2, y2;
    int widthPx;
};

inline bool topThenLeft(const QRect& a, const QRect& b) { return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x(); }

// Where the rule lines among the screen's own children stand, top to bottom, left to right.
inline std::vector<QRect> ruleGeometries(QWidget* screen) {
    std::vector<QRect> rects;
    for (auto* rule : screen->findChildren<RuleLine*>(Qt::FindDirectChildrenOnly)) rects.push_back(rule->geometry());
    std::sort(rects.begin(), rects.end(), topThenLeft);
    return rects;
}

// Where rule lines of a layout table stand when drawn on a screen, in the same order.
inline std::vector<QRect> ruleGeometries(const std::vector<RuleAt>& rules) {
    QWidget parent;
    std::vector<QRect> rects;
    for (const RuleAt& r : rules)
        rects.push_back(RuleLine(&parent, r.x1, r.y1, r.x2, r.y2, r.widthPx, palette::kBlack).geometry());
    std::sort(rects.begin(), rects.end(), topThenLeft);
    return rects;
}

}  // namespace hf::test
