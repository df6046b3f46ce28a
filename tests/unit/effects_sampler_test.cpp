// The effects sampler's cycles against a recording shell on the simulated layer: what it does to
// the overlay window, the events it sends and what it asks of the system.
#include "commands_fixture.h"
#include "lib/effects_sampler.h"
#include "logic/fullscreen.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::test {
namespace {

using std::chrono::milliseconds;
using Calls = std::vector<std::string>;

constexpr std::int16_t DOWN = INT16_MIN;
const Calls LAYOUT_OVER_TWO_MONITORS = {"set_position -1920 0",          "set_size 3840 1080",
                                        "set_ignore_cursor_events true", "show",
                                        "set_always_on_top true",        "scale_factor"};

EmittedEvent fx(std::string payload) {
    return {"fx", "fx", std::move(payload)};
}

class EffectsSamplerCycles : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        sim::set_virtual_screen({-1920, 0, 3840, 1080});
        sim::set_pointer({100, 200});
        sampler_.emplace(shell_, state());
    }
    milliseconds cycle() { return sampler_->run_cycle(); }

    void effects(bool sparkles, bool trail) {
        std::lock_guard lock(state().settings_lock);
        state().settings.sparkles = sparkles;
        state().settings.trail = trail;
    }
    // What happened to the overlay since the last look.
    Calls new_overlay_calls() {
        Calls all = shell_.window_calls("fx");
        Calls fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_calls_), all.end());
        seen_calls_ = all.size();
        return fresh;
    }
    std::vector<EmittedEvent> new_events() {
        auto all = shell_.emitted();
        std::vector<EmittedEvent> fresh(all.begin() + static_cast<std::ptrdiff_t>(seen_events_),
                                        all.end());
        seen_events_ = all.size();
        return fresh;
    }

    std::optional<EffectsSampler> sampler_;
    std::size_t seen_calls_ = 0, seen_events_ = 0;
};

TEST_F(EffectsSamplerCycles, LaysTheOverlayOverTheScreenThenSendsTheFirstMove) {
    effects(false, true);
    EXPECT_EQ(cycle(), milliseconds(16));
    // The scale is read after the layout, on the monitor the overlay now lies on.
    EXPECT_EQ(new_overlay_calls(), LAYOUT_OVER_TWO_MONITORS);
    EXPECT_EQ(new_events(), std::vector{fx(R"({"kind":"move","x":2020,"y":200})")});

    // A still pointer: nothing sent, nothing laid out again.
    EXPECT_EQ(cycle(), milliseconds(16));
    EXPECT_EQ(new_overlay_calls(), Calls{"scale_factor"});
    EXPECT_EQ(new_events(), std::vector<EmittedEvent>{});
    EXPECT_TRUE(shell_.window_calls("main").empty());
}

TEST_F(EffectsSamplerCycles, SendsTheClickBeforeTheMoveInTheOverlaysCssPixels) {
    effects(true, true);
    shell_.set_scale_factor(1.5);
    sim::set_virtual_screen({-1920, -100, 4480, 1540});
    sim::set_pointer({-1000, 51});
    sim::set_buttons(DOWN, 0);
    cycle();
    EXPECT_EQ(new_events(),
              (std::vector{fx(R"({"kind":"click","x":613.3333333333334,"y":100.66666666666667})"),
                           fx(R"({"kind":"move","x":613.3333333333334,"y":100.66666666666667})")}));

    // The payload's text is refilled, not appended to: a shorter number comes out whole.
    sim::set_buttons(0, 0);
    cycle();
    sim::set_pointer({-1919, -99});
    sim::set_buttons(0, DOWN);
    cycle();
    EXPECT_EQ(
        new_events(),
        (std::vector{fx(R"({"kind":"click","x":0.6666666666666666,"y":0.6666666666666666})"),
                     fx(R"({"kind":"move","x":0.6666666666666666,"y":0.6666666666666666})")}));
}

TEST_F(EffectsSamplerCycles, AsksTheRightButtonOnlyWhileTheLeftIsUp) {
    effects(true, false);
    sim::set_buttons(DOWN, DOWN);
    cycle();
    EXPECT_EQ(sim::calls(sim::Op::RightButtonState), 0u);
    sim::set_buttons(0, DOWN);
    cycle();
    EXPECT_EQ(sim::calls(sim::Op::LeftButtonState), 2u);
    EXPECT_EQ(sim::calls(sim::Op::RightButtonState), 1u);
    // One click for the left press; the right one held on after the left let go is no new click.
    EXPECT_EQ(new_events().size(), 1u);
}

TEST_F(EffectsSamplerCycles, EffectsOffHidesOnceAndAsksNothingOfThePointer) {
    effects(true, true);
    cycle();
    new_overlay_calls();
    new_events();
    effects(false, false);
    const unsigned asked = sim::calls(sim::Op::CursorPos);
    sim::set_pointer({5, 5});
    sim::set_buttons(DOWN, 0);
    EXPECT_EQ(cycle(), milliseconds(300));
    EXPECT_EQ(cycle(), milliseconds(300));
    EXPECT_EQ(new_overlay_calls(), Calls{"hide"});
    EXPECT_EQ(sim::calls(sim::Op::CursorPos), asked);

    // One switched on again: laid out and shown again at once. The button went down during the
    // pause and is still held: a click; the pointer moved: a move.
    effects(true, false);
    EXPECT_EQ(cycle(), milliseconds(16));
    EXPECT_EQ(new_overlay_calls(), LAYOUT_OVER_TWO_MONITORS);
    EXPECT_EQ(new_events(), std::vector{fx(R"({"kind":"click","x":1925,"y":5})")});
}

TEST_F(EffectsSamplerCycles, AFullScreenProgramInFrontPausesTheEffects) {
    effects(true, true);
    cycle();
    new_overlay_calls();
    new_events();

    ForegroundAnswers game;
    game.foreground = 0x30042;
    game.window = ScreenRect{-1920, 0, 0, 1080};
    game.monitor = ScreenRect{-1920, 0, 0, 1080}; // the left monitor only: all pause
    sim::set_foreground(game);
    sim::set_pointer({7, 7});
    EXPECT_EQ(cycle(), milliseconds(500));
    EXPECT_EQ(cycle(), milliseconds(500));
    EXPECT_EQ(new_overlay_calls(), Calls{"hide"});
    EXPECT_EQ(new_events(), std::vector<EmittedEvent>{});

    game.window->right = -1; // a window again, no longer the whole monitor
    sim::set_foreground(game);
    EXPECT_EQ(cycle(), milliseconds(16));
    EXPECT_EQ(new_overlay_calls(), LAYOUT_OVER_TWO_MONITORS);
    EXPECT_EQ(new_events(), std::vector{fx(R"({"kind":"move","x":1927,"y":7})")});
}

TEST_F(EffectsSamplerCycles, AChangedMonitorArrangementMovesAndResizesTheOverlay) {
    effects(true, false);
    cycle();
    new_overlay_calls();
    sim::set_virtual_screen({0, -1440, 2560, 2520});
    cycle();
    EXPECT_EQ(new_overlay_calls(),
              (Calls{"set_position 0 -1440", "set_size 2560 2520", "set_ignore_cursor_events true",
                     "show", "set_always_on_top true", "scale_factor"}));
}

TEST_F(EffectsSamplerCycles, FailuresOfTheShellAndThePointerAreIgnored) {
    effects(true, true);
    shell_.fail_window_calls("the window is gone");
    shell_.fail_emit("the page is gone");
    shell_.set_scale_factor(2.0); // unreadable while the window calls fail: 1.0
    sim::fail_always(sim::Op::CursorPos, 5);
    sim::set_buttons(DOWN, 0);
    EXPECT_EQ(cycle(), milliseconds(16));
    EXPECT_EQ(new_overlay_calls(), LAYOUT_OVER_TWO_MONITORS);
    // The pointer counts as (0, 0): 1920 from the left edge of the virtual screen.
    EXPECT_EQ(new_events(), (std::vector{fx(R"({"kind":"click","x":1920,"y":0})"),
                                         fx(R"({"kind":"move","x":1920,"y":0})")}));
    // Shown all the same: no second layout.
    cycle();
    EXPECT_EQ(new_overlay_calls(), Calls{"scale_factor"});
}

TEST_F(EffectsSamplerCycles, WithoutAnOverlayWindowItWaitsAndTouchesNothing) {
    RecordingShell no_overlay({"main"});
    no_overlay.state = shell_.state;
    EffectsSampler sampler(no_overlay, *no_overlay.state);
    effects(true, true);
    EXPECT_EQ(sampler.run_cycle(), milliseconds(500));
    EXPECT_TRUE(no_overlay.emitted().empty());
    EXPECT_TRUE(no_overlay.window_calls("main").empty());
    EXPECT_EQ(sim::calls(sim::Op::CursorPos), 0u);
}

} // namespace
} // namespace tamsel::test
