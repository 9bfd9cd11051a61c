#pragma once

#include "shell/screen.h"

class QPushButton;

namespace hf {

// frmmain: the main menu. Its load handler prepares the store under AppDir.
class MainMenuScreen final : public Screen {
    Q_OBJECT
public:
    explicit MainMenuScreen(AppContext& context);
    void load() override;

private:
    void go(ScreenId target);
};

// frmtzgl: the investment menu.
class InvestMenuScreen final : public Screen {
    Q_OBJECT
public:
    explicit InvestMenuScreen(AppContext& context);

private:
    void go(ScreenId target);
};

void registerShellScreens(Navigator& navigator);

}  // namespace hf
