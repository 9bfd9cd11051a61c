// Runs on a real X server with a window manager (scripts/x11-tests.sh starts Xvfb and openbox):
// what the manager is asked for and what it then allows.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/dialogs.h"
#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/screen.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

xcb_connection_t* connection() { return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection(); }

xcb_atom_t atom(const char* name) {
    auto* reply = xcb_intern_atom_reply(
        connection(), xcb_intern_atom(connection(), 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    std::free(reply);
    return a;
}

// The 32-bit items of a window property (cardinals or atoms).
std::vector<std::uint32_t> property(QWidget* window, const char* name) {
    const auto id = static_cast<xcb_window_t>(window->winId());
    auto* reply = xcb_get_property_reply(
        connection(), xcb_get_property(connection(), 0, id, atom(name), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
    std::vector<std::uint32_t> items;
    if (reply && reply->format == 32) {
        const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
        items.assign(data, data + xcb_get_property_value_length(reply) / 4);
    }
    std::free(reply);
    return items;
}

bool allows(QWidget* window, const char* action) {
    const auto actions = property(window, "_NET_WM_ALLOWED_ACTIONS");
    return std::find(actions.begin(), actions.end(), atom(action)) != actions.end();
}

// ICCCM WM_STATE: 1 normal, 3 iconic.
std::uint32_t wmState(QWidget* window) {
    const auto state = property(window, "WM_STATE");
    return state.empty() ? 0 : state[0];
}

// Real input and real window-manager requests, as a user's would arrive.
void xdotool(const QStringList& args) {
    ASSERT_EQ(QProcess::execute(QStringLiteral("xdotool"), args), 0) << args.join(QLatin1Char(' ')).toStdString();
}

QString id(QWidget* w) { return QString::number(w->winId()); }

// How long a window manager may take to answer on a loaded machine; a passing run never waits it out.
constexpr int kManagerTimeoutMs = 30000;

void clickAt(QWidget* target) {
    const QPoint p = target->mapToGlobal(target->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(p.x()), QString::number(p.y()), QStringLiteral("click"),
             QStringLiteral("1")});
}

// Counts the times a screen was minimised, whoever did it.
class MinimiseCounter final : public QObject {
public:
    explicit MinimiseCounter(QWidget* w) { w->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowStateChange && static_cast<QWidget*>(watched)->isMinimized()) ++count;
        return false;
    }
};

// Minimises the screen through the window manager and waits until it is back to normal. A
// request that reaches the manager before it has taken the window on is dropped by it, so the
// request is sent again until the screen was minimised once.
void minimiseAndWaitForRestore(Screen* screen, MinimiseCounter& counter) {
    const int before = counter.count;
    for (int waited = 0; counter.count == before && waited < kManagerTimeoutMs; waited += 2000) {
        xdotool({QStringLiteral("windowminimize"), id(screen)});
        (void)QTest::qWaitFor([&] { return counter.count > before; }, 2000);
    }
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return counter.count > before && !screen->isMinimized() && wmState(screen) == 1; }, kManagerTimeoutMs))
        << "minimised " << counter.count - before << " times, WM_STATE " << wmState(screen);
}

class X11Windows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb")) << "run through scripts/x11-tests.sh";
        registerShellScreens(navigator);
        navigator.registerScreen(ScreenId::Trades, [this](AppContext& c) {
            return new test::StandInScreen(c, ScreenId::Trades, &tradesOpened);
        });
        navigator.registerScreen(ScreenId::Analysis,
                                 [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Analysis); });
    }

    Screen* openExposed(ScreenId screenId) {
        Screen* s = navigator.open(screenId);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(s, kManagerTimeoutMs));
        EXPECT_TRUE(QTest::qWaitFor([s] { return !property(s, "_NET_FRAME_EXTENTS").empty(); }, kManagerTimeoutMs));
        return s;
    }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
    int tradesOpened = 0;
};

TEST_F(X11Windows, ScreensAskForNoWindowButtonsAndTheTradeScreenForNoMoving) {
    Screen* menu = openExposed(ScreenId::MainMenu);
    // Motif hints: functions and decorations given; functions: move only; decorations: border only.
    EXPECT_EQ(property(menu, "_MOTIF_WM_HINTS"), (std::vector<std::uint32_t>{3, 4, 2, 0, 0}));
    // The manager draws no title bar, so no buttons: the frame is the border alone.
    const auto frame = property(menu, "_NET_FRAME_EXTENTS");
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_LE(frame[2], 2u) << "title bar of " << frame[2] << " pixels";
    EXPECT_FALSE(allows(menu, "_NET_WM_ACTION_MAXIMIZE_HORZ"));
    EXPECT_FALSE(allows(menu, "_NET_WM_ACTION_RESIZE"));
    EXPECT_TRUE(allows(menu, "_NET_WM_ACTION_MOVE"));

    navigator.close(menu);
    Screen* trades = openExposed(ScreenId::Trades);
    EXPECT_EQ(property(trades, "_MOTIF_WM_HINTS"), (std::vector<std::uint32_t>{3, 0, 2, 0, 0}));
    EXPECT_FALSE(allows(trades, "_NET_WM_ACTION_MOVE"));
}

TEST_F(X11Windows, MessageBoxesAskForNoWindowButtons) {
    Screen* menu = openExposed(ScreenId::MainMenu);
    std::vector<std::uint32_t> hints;
    std::vector<std::uint32_t> frame;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(box, kManagerTimeoutMs));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !property(box, "_NET_FRAME_EXTENTS").empty(); }, kManagerTimeoutMs));
        hints = property(box, "_MOTIF_WM_HINTS");
        frame = property(box, "_NET_FRAME_EXTENTS");
        box->done(0);
    });
    QtDialogs().inform(menu, QStringLiteral("没有找到股票"), QStringLiteral("无股票"));
    EXPECT_EQ(hints, (std::vector<std::uint32_t>{3, 4, 2, 0, 0}));
    ASSERT_EQ(frame.size(), 4u);
    EXPECT_LE(frame[2], 2u);
}

// After the fund chart the investment menu stays open behind the analysis screen. A user who
// minimises the analysis screen gets it back at once, and a click on the menu behind does not
// open a second ledger screen.
TEST_F(X11Windows, MinimiseCannotLeaveTwoScreensUsable) {
    Screen* invest = openExposed(ScreenId::InvestMenu);
    Screen* analysis = openExposed(ScreenId::Analysis);
    MinimiseCounter counter(analysis);
    QPushButton* tradesButton = invest->findChild<QPushButton*>(QStringLiteral("Command1"));
    ASSERT_NE(tradesButton, nullptr);
    ASSERT_FALSE(
        analysis->frameGeometry().intersects(QRect(tradesButton->mapToGlobal(QPoint(0, 0)), tradesButton->size())));

    minimiseAndWaitForRestore(analysis, counter);
    EXPECT_TRUE(analysis->isVisible());
    xdotool({QStringLiteral("windowactivate"), id(invest)});
    clickAt(tradesButton);
    // X events arrive in order: once a later minimise has come and gone, the click has been handled.
    minimiseAndWaitForRestore(analysis, counter);
    EXPECT_EQ(tradesOpened, 0);
    EXPECT_EQ(navigator.openScreens().size(), 2u);
    EXPECT_EQ(navigator.front(), analysis);

    // With the analysis screen gone the same click reaches the menu.
    navigator.close(analysis);
    clickAt(tradesButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return tradesOpened == 1; }, kManagerTimeoutMs));
}

}  // namespace
}  // namespace hf
