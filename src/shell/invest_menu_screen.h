#pragma once

#include "shell/screen.h"

namespace hf {

// frmtzgl: the investment menu.
class InvestMenuScreen final : public Screen {
    Q_OBJECT
public:
    explicit InvestMenuScreen(AppContext& context);

private:
    void go(ScreenId target);
};

}  // namespace hf
