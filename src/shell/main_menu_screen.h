#pragma once

#include "shell/screen.h"

namespace hf {

// frmmain: the main menu. Its load handler prepares the store under AppDir. Below its lower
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
};

}  // namespace hf
