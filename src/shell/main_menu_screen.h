#pragma once

#include "shell/screen.h"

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

}  // namespace hf
