// The close, second-instance and tray handlers on the recording shell.
#include "lib/app_state.h"
#include "lib/window_handlers.h"
#include "recording_shell.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel::test {
namespace {

using Calls = std::vector<std::string>;
const Calls BROUGHT_UP = {"show", "unminimize", "focus"};

class WindowHandlers : public TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        shell_.state = make_state();
    }
    void effects(bool sparkles, bool trail) {
        std::lock_guard lock(shell_.state->settings_lock);
        shell_.state->settings.sparkles = sparkles;
        shell_.state->settings.trail = trail;
    }
    RecordingShell shell_;
};

TEST_F(WindowHandlers, ClosingTheMainWindowHidesItWhileAnEffectRunsAndQuitsOtherwise) {
    const struct {
        const char* what;
        bool sparkles, trail;
        CloseOutcome outcome;
        Calls main_calls;
        std::vector<int> exits;
    } cases[] = {
        {"both off", false, false, CloseOutcome::proceed, {}, {0}},
        {"trail on", false, true, CloseOutcome::cancelled, {"hide"}, {}},
        {"sparkles on", true, false, CloseOutcome::cancelled, {"hide"}, {}},
        {"both on", true, true, CloseOutcome::cancelled, {"hide"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingShell shell;
        shell.state = shell_.state;
        effects(c.sparkles, c.trail);
        EXPECT_EQ(on_close_requested(shell, "main"), c.outcome);
        EXPECT_EQ(shell.window_calls("main"), c.main_calls);
        EXPECT_EQ(shell.exit_requests(), c.exits);
    }
}

TEST_F(WindowHandlers, CloseRequestsOfOtherWindowsAreTheShellsAndAFailedHideStillKeepsTheWindow) {
    effects(false, false);
    EXPECT_EQ(on_close_requested(shell_, "fx"), CloseOutcome::proceed);
    EXPECT_TRUE(shell_.window_calls("fx").empty());
    EXPECT_TRUE(shell_.exit_requests().empty());

    effects(true, false);
    shell_.fail_window_calls("the window is gone");
    EXPECT_EQ(on_close_requested(shell_, "main"), CloseOutcome::cancelled);
    EXPECT_TRUE(shell_.exit_requests().empty());

    // Before the state exists there are no effects to keep running.
    RecordingShell starting;
    EXPECT_EQ(on_close_requested(starting, "main"), CloseOutcome::proceed);
    EXPECT_EQ(starting.exit_requests(), std::vector{0});
}

TEST_F(WindowHandlers, ShowingTheMainWindowTriesEveryStep) {
    shell_.fail_window_calls("refused");
    show_main_window(shell_);
    EXPECT_EQ(shell_.window_calls("main"), BROUGHT_UP);
    RecordingShell without_main({"fx"});
    show_main_window(without_main);
    EXPECT_TRUE(without_main.window_calls("fx").empty());

    // A second launch brings the running instance up.
    RecordingShell running;
    on_second_instance(running);
    EXPECT_EQ(running.window_calls("main"), BROUGHT_UP);
}

TEST_F(WindowHandlers, TrayClicksOpenTheMainWindowOnlyOnTheLeftButtonsRelease) {
    const struct {
        MouseButton button;
        ButtonState state;
        Calls main_calls;
    } cases[] = {
        {MouseButton::left, ButtonState::up, BROUGHT_UP},
        {MouseButton::left, ButtonState::down, {}},
        {MouseButton::right, ButtonState::up, {}},
        {MouseButton::right, ButtonState::down, {}},
        {MouseButton::middle, ButtonState::up, {}},
    };
    for (const auto& c : cases) {
        RecordingShell shell;
        on_tray_click(shell, c.button, c.state);
        EXPECT_EQ(shell.window_calls("main"), c.main_calls)
            << static_cast<int>(c.button) << " " << static_cast<int>(c.state);
    }
}

TEST_F(WindowHandlers, TrayMenuItemsDoWhatTheyName) {
    RecordingShell open;
    on_tray_menu_item(open, "open");
    EXPECT_EQ(open.window_calls("main"), BROUGHT_UP);

    RecordingShell quit;
    on_tray_menu_item(quit, "quit");
    EXPECT_EQ(quit.exit_requests(), std::vector{0});

    // The restore tells the main page, hidden or not, to read the settings again.
    on_tray_menu_item(shell_, "restore");
    EXPECT_EQ(shell_.emitted(), (std::vector<EmittedEvent>{{"main", "settings-changed", "null"}}));

    RecordingShell other;
    for (const char* id : {"", "Open", "quit ", "separator"})
        on_tray_menu_item(other, id);
    EXPECT_TRUE(other.window_calls("main").empty());
    EXPECT_TRUE(other.exit_requests().empty());
    EXPECT_TRUE(other.emitted().empty());
}

} // namespace
} // namespace tamsel::test
