#pragma once

#include <any>

#include "shell/screen.h"

namespace hf::test {

// Stands in for a screen another test does not exercise, so navigation to it can be observed;
// counts its openings when given a counter and keeps the arguments it was opened with last.
class StandInScreen final : public Screen {
public:
    StandInScreen(AppContext& context, ScreenId id, int* opened = nullptr)
        : Screen(context, id, QStringLiteral("stand-in"), 3000, 2000, 0) {
        if (opened) ++*opened;
    }

    void receive(const std::any& arguments) override { m_arguments = arguments; }
    // The request it was opened with last, nothing when it took none of that type.
    template <class Request>
    const Request* request() const {
        return std::any_cast<Request>(&m_arguments);
    }

private:
    std::any m_arguments;
};

}  // namespace hf::test
