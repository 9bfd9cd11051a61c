#pragma once

#include "shell/screen.h"

class QLabel;
class QPushButton;

namespace hf {

// frmmain: the main menu. Its load handler prepares the store under AppDir; while no market
// has a stock it says so in one line, with the way to the demo market beside it. Below its lower
// rule the user chooses the display scale of every screen (remembered, used from the next start).
class MainMenuScreen final : public Screen {
    Q_OBJECT
public:
    explicit MainMenuScreen(AppContext& context);
    void load() override;

private:
    void go(ScreenId target);
    void addScaleChoice();
    void chooseScale(double scale);
    void showFirstStart();
    void loadDemo();

    QLabel* m_firstStart = nullptr;
    QPushButton* m_demo = nullptr;
};

}  // namespace hf
