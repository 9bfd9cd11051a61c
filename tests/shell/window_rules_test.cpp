/*
 * Checks window rules the navigator enforces on shell screens without a real window manager. A
 * minimised front screen comes back at once and the screen behind it takes no input, reopening an
 * open screen restores it, and Return or keypad Enter presses the focused button. The Trades
 * screen is registered as a test::StandInScreen given a pointer to tradesOpened, and the tests
 * read that counter to tell whether a press on the investment menu got through.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>

#include "shell/navigator.h"
#include "shell/register_screens.h"
#include "shell/screen.h"
#include "support/screen_controls.h"
#include "support/scripted_dialogs.h"
#include "support/stand_in_screen.h"
#include "support/temp_dir.h"

namespace hf {
namespace {

using test::button;

class WindowRules : public ::testing::Test {
protected:
    void SetUp() override {
        registerShellScreens(navigator);
        navigator.registerScreen(ScreenId::Trades, [this](AppContext& c) {
            return new test::StandInScreen(c, ScreenId::Trades, &tradesOpened);
        });
        navigator.registerScreen(ScreenId::Analysis,
                                 [](AppContext& c) { return new test::StandInScreen(c, ScreenId::Analysis); });
    }

    test::TempDir dir;
    test::ScriptedDialogs dialogs;
    Navigator navigator{dir.path(), dialogs};
    // Starts at 0 in each test because gtest builds a new fixture for every test.
    int tradesOpened = 0;
};

// After the fund chart the investment menu stays open behind the analysis screen. Minimising
// the analysis screen must neither leave it minimised nor hand the menu behind to the user.
TEST_F(WindowRules, MinimisedScreenComesBackAndTheScreenBehindTakesNoInput) {
    Screen* invest = navigator.open(ScreenId::InvestMenu);
    Screen* analysis = navigator.open(ScreenId::Analysis);
    ASSERT_EQ(navigator.front(), analysis);

    // Minimises by setting the window state directly; the navigator must undo it before the events
    // have been processed.
    analysis->setWindowState(Qt::WindowMinimized);
    QApplication::processEvents();
    EXPECT_FALSE(analysis->isMinimized());
    EXPECT_TRUE(analysis->isVisible());
    EXPECT_EQ(navigator.front(), analysis);

    // Tries a mouse click, Space and Return on the menu behind; none of them may open the trade
    // screen.
    QPushButton* trades = button(invest, "Command1");
    QTest::mouseClick(trades, Qt::LeftButton);
    // Focus is set first so that the key clicks are delivered to the button.
    trades->setFocus();
    QTest::keyClick(trades, Qt::Key_Space);
    QTest::keyClick(trades, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tradesOpened, 0);
    EXPECT_EQ(navigator.openScreens().size(), 2u);
}

// Opening a screen that is open already (minimised behind the user's back) shows it normally.
TEST_F(WindowRules, ReopenedMinimisedScreenIsShownNormally) {
    Screen* analysis = navigator.open(ScreenId::Analysis);
    navigator.open(ScreenId::InvestMenu);
    analysis->setWindowState(Qt::WindowMinimized);
    // Reopening returns the same instance, not a new screen.
    EXPECT_EQ(navigator.open(ScreenId::Analysis), analysis);
    EXPECT_FALSE(analysis->isMinimized());
    EXPECT_EQ(navigator.front(), analysis);
}

TEST_F(WindowRules, EnterPressesTheFocusedButton) {
    Screen* invest = navigator.open(ScreenId::InvestMenu);
    QPushButton* trades = button(invest, "Command1");
    trades->setFocus();
    QTest::keyClick(trades, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(tradesOpened, 1);

    // The investment menu may be a new instance after the trade screen opened, so its exit button
    // is looked up afresh.
    Screen* again = navigator.open(ScreenId::InvestMenu);
    QPushButton* exit = button(again, "Command4");
    exit->setFocus();
    // Key_Enter with KeypadModifier is the numeric keypad Enter, a different key from Return.
    QTest::keyClick(exit, Qt::Key_Enter, Qt::KeypadModifier);
    QApplication::processEvents();
    EXPECT_NE(navigator.find(ScreenId::MainMenu), nullptr);
}

}  // namespace
}  // namespace hf
