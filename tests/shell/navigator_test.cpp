#include "shell/navigator.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <string>
#include <utility>
#include <vector>

#include "shell/screen.h"
#include "shell/screen_requests.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

// Writes down the handlers the navigator runs on it, with the market of a screening request.
class RecordingScreen final : public Screen {
public:
    RecordingScreen(AppContext& context, ScreenId id, std::vector<std::string>& calls)
        : Screen(context, id, QStringLiteral("recording"), 3000, 2000, 0), m_calls(calls) {}

    void receive(const std::any& arguments) override {
        const auto* screening = std::any_cast<ScreeningRequest>(&arguments);
        m_calls.push_back(screening ? std::string("receive ") + marketTag(screening->market) : "receive");
    }
    void load() override { m_calls.push_back("load"); }
    void activated() override { m_calls.push_back("activated"); }

private:
    std::vector<std::string>& m_calls;
};

class NavigatorArguments : public ::testing::Test {
protected:
    void SetUp() override {
        for (ScreenId id : {ScreenId::Screening, ScreenId::Chart})
            navigator.registerScreen(id, [this, id](AppContext& c) { return new RecordingScreen(c, id, calls); });
    }
    std::vector<std::string> takeCalls() { return std::exchange(calls, {}); }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
    std::vector<std::string> calls;
};

using Calls = std::vector<std::string>;

// A new screen takes its arguments before its load handler; a hidden one shown again takes new
// arguments before it is shown, and keeps what it holds when it is opened without any.
TEST_F(NavigatorArguments, ArgumentsArriveBeforeTheScreenIsShown) {
    Screen* screening = navigator.open(ScreeningRequest{Market::Beijing});
    EXPECT_EQ(takeCalls(), (Calls{"receive bj", "load", "activated"}));

    navigator.hide(screening);
    EXPECT_EQ(navigator.open(ScreenId::Screening), screening);
    EXPECT_EQ(takeCalls(), (Calls{"activated"}));

    navigator.hide(screening);
    EXPECT_EQ(navigator.open(ScreeningRequest{Market::Shenzhen}), screening);
    EXPECT_EQ(takeCalls(), (Calls{"receive sz", "activated"}));

    Screen* chart = navigator.replace(screening, ChartRequest{.side = ChartSide::Screening});
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->screenId(), ScreenId::Chart);
    EXPECT_EQ(takeCalls(), (Calls{"receive", "load", "activated"}));
    EXPECT_EQ(navigator.find(ScreenId::Screening), nullptr);

    // Opened without arguments, a new screen never gets the call.
    navigator.replace(chart, ScreenId::Screening);
    EXPECT_EQ(takeCalls(), (Calls{"load", "activated"}));
}

}  // namespace
}  // namespace hf
