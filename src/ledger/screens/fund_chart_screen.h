#pragma once

#include "shell/screen.h"

class QLabel;

namespace hf {

// frmzjt, the fund trend chart.
class FundChartScreen final : public Screen {
    Q_OBJECT
public:
    explicit FundChartScreen(AppContext& context);

    void load() override;
    void activated() override;

private:
    class Surface;
    Surface* m_surface = nullptr;
    QLabel* m_startDate = nullptr;  // Label5: the oldest day drawn
    QLabel* m_endDate = nullptr;    // Label6: the newest day drawn
};

}  // namespace hf
