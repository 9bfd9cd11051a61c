#pragma once

#include "shell/screen.h"

namespace hf::test {

// Stands in for a screen another test does not exercise, so navigation to it can be observed;
// counts its openings when given a counter.
class StandInScreen final : public Screen {
public:
    StandInScreen(AppContext& context, ScreenId id, int* opened = nullptr)
        : Screen(context, id, QStringLiteral("stand-in"), 3000, 2000, 0) {
        if (opened) ++*opened;
    }
};

}  // namespace hf::test
