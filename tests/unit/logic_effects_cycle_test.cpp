#include "logic/effects_cycle.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <optional>
#include <ostream>
#include <vector>

using namespace tamsel;
using std::chrono::milliseconds;

namespace tamsel {
// Readable failures for the expectations below.
std::ostream& operator<<(std::ostream& out, const FxEvent& event) {
    return out << (event.kind == FxKind::click ? "click" : "move") << '(' << event.x << ", "
               << event.y << ')';
}
} // namespace tamsel

namespace {

// GetAsyncKeyState answers: up; down now; and pressed since the last call but up again now.
constexpr std::int16_t UP = 0;
constexpr std::int16_t DOWN = INT16_MIN;
constexpr std::int16_t TAPPED = 1;

// A second monitor left of the main one, so that the origin is not (0, 0).
constexpr VirtualScreen SCREEN{-1920, 0, 3840, 1080};
constexpr ScreenPoint P{100, 200}; // (2020, 200) on the overlay
constexpr ScreenPoint Q{100, 201}; // (2020, 201)

enum class Window { none, layout, hide };

// What the thread reads in one cycle: before deciding it, and after the layout if it is active.
struct Reading {
    FxCycleInput cycle;
    FxPointerInput pointer{};
};

struct Cycle {
    Reading input;
    Window window;
    std::vector<FxEvent> events;
    milliseconds sleep;
};

// An active cycle's answers as the thread reads them: the right button only while the left is up.
Reading on(ScreenPoint pointer, std::int16_t left = UP, std::int16_t right = UP,
           bool sparkles = true, bool trail = true) {
    Reading input{.cycle = {.sparkles = sparkles,
                            .trail = trail,
                            .overlay_present = true,
                            .fullscreen = false,
                            .screen = SCREEN},
                  .pointer = {.scale = 1.0, .pointer = pointer, .left_key = left}};
    if (fx_needs_right_button(left))
        input.pointer.right_key = right;
    return input;
}

Reading off() {
    return {.cycle = {.overlay_present = true}};
}

Reading fullscreen() {
    return {
        .cycle = {.sparkles = true, .trail = true, .overlay_present = true, .fullscreen = true}};
}

// One whole cycle as the thread runs it.
struct Ran {
    FxCyclePlan plan;
    FxEvents events;
};
Ran run_cycle(FxSamplerState& state, const Reading& input) {
    Ran ran{.plan = begin_fx_cycle(state, input.cycle), .events = {}};
    if (ran.plan.active)
        ran.events = end_fx_cycle(state, input.cycle, input.pointer);
    return ran;
}

FxEvent click(double x, double y) {
    return {FxKind::click, x, y};
}
FxEvent move(double x, double y) {
    return {FxKind::move, x, y};
}

const std::vector<OverlayStep> LAYOUT = {OverlayStep::position, OverlayStep::size,
                                         OverlayStep::click_through, OverlayStep::show,
                                         OverlayStep::always_on_top};

void run_cycles(const std::vector<Cycle>& cycles, FxSamplerState state = {}) {
    for (std::size_t i = 0; i < cycles.size(); ++i) {
        SCOPED_TRACE("cycle " + std::to_string(i));
        const Cycle& cycle = cycles[i];
        const Ran ran = run_cycle(state, cycle.input);
        const std::vector<OverlayStep> steps(ran.plan.window_steps.begin(),
                                             ran.plan.window_steps.end());
        switch (cycle.window) {
        case Window::none:
            EXPECT_TRUE(steps.empty());
            break;
        case Window::layout:
            EXPECT_EQ(steps, LAYOUT);
            EXPECT_EQ(ran.plan.screen, cycle.input.cycle.screen);
            break;
        case Window::hide:
            EXPECT_EQ(steps, std::vector{OverlayStep::hide});
            break;
        }
        const auto sent = ran.events.sent();
        EXPECT_EQ(std::vector<FxEvent>(sent.begin(), sent.end()), cycle.events);
        EXPECT_EQ(ran.plan.sleep, cycle.sleep);
    }
}

const milliseconds ACTIVE = FX_ACTIVE_SLEEP;

TEST(EffectsCycle, ClicksAreChangesFromNoButtonToAButtonBetweenCycles) {
    run_cycles({
        {on(P), Window::layout, {move(2020, 200)}, ACTIVE},
        {on(P, DOWN), Window::none, {click(2020, 200)}, ACTIVE},
        {on(P, DOWN), Window::none, {}, ACTIVE},
        {on(P, DOWN, DOWN), Window::none, {}, ACTIVE},
        // The left let go while the right is held: still a button down, no new click.
        {on(P, UP, DOWN), Window::none, {}, ACTIVE},
        {on(P), Window::none, {}, ACTIVE},
        {on(P, UP, DOWN), Window::none, {click(2020, 200)}, ACTIVE},
        {on(P), Window::none, {}, ACTIVE},
        // A press and release both between two cycles.
        {on(P, TAPPED, TAPPED), Window::none, {}, ACTIVE},
        {on(P, UP, TAPPED), Window::none, {}, ACTIVE},
    });
}

TEST(EffectsCycle, MovesAreChangesOfPositionAndComeAfterTheClick) {
    run_cycles({
        // The start value of the last position matches no real one.
        {on(P), Window::layout, {move(2020, 200)}, ACTIVE},
        {on(P), Window::none, {}, ACTIVE},
        {on(Q), Window::none, {move(2020, 201)}, ACTIVE},
        {on(P, DOWN), Window::none, {click(2020, 200), move(2020, 200)}, ACTIVE},
        {on({101, 200}, DOWN), Window::none, {move(2021, 200)}, ACTIVE},
    });
}

TEST(EffectsCycle, ASwitchedOffEffectStillFollowsThePointerAndTheButtons) {
    constexpr bool sparkles_off = false, trail_off = false;
    run_cycles({
        {on(P, UP, UP, true, trail_off), Window::layout, {}, ACTIVE},
        {on(P, DOWN, UP, true, trail_off), Window::none, {click(2020, 200)}, ACTIVE},
        // Trail on with the pointer still, sparkles on with the button held: nothing.
        {on(P, DOWN), Window::none, {}, ACTIVE},
        {on(P, UP), Window::none, {}, ACTIVE},
        // Pressed while sparkles are off and still held when they come on: no click.
        {on(P, UP, UP, sparkles_off), Window::none, {}, ACTIVE},
        {on(Q, DOWN, UP, sparkles_off), Window::none, {move(2020, 201)}, ACTIVE},
        {on(Q, DOWN), Window::none, {}, ACTIVE},
        {on(Q, UP), Window::none, {}, ACTIVE},
        {on(Q, DOWN), Window::none, {click(2020, 201)}, ACTIVE},
    });
}

TEST(EffectsCycle, PausesHideTheOverlayOnceAndTheNextActiveCycleLaysItOutAgain) {
    run_cycles({
        {on(P), Window::layout, {move(2020, 200)}, ACTIVE},
        {off(), Window::hide, {}, FX_EFFECTS_OFF_PAUSE},
        {off(), Window::none, {}, FX_EFFECTS_OFF_PAUSE},
        {on(P, UP, UP, false, true), Window::layout, {}, ACTIVE},
        {fullscreen(), Window::hide, {}, FX_WAIT_PAUSE},
        {fullscreen(), Window::none, {}, FX_WAIT_PAUSE},
        {off(), Window::none, {}, FX_EFFECTS_OFF_PAUSE},
        {on(P, UP, UP, true, false), Window::layout, {}, ACTIVE},
        {on(P), Window::none, {}, ACTIVE},
    });
}

TEST(EffectsCycle, AButtonHeldThroughAPauseIsNoClickButOnePressedDuringItIs) {
    run_cycles({
        {on(P, DOWN), Window::layout, {click(2020, 200), move(2020, 200)}, ACTIVE},
        {off(), Window::hide, {}, FX_EFFECTS_OFF_PAUSE},
        {on(P, DOWN), Window::layout, {}, ACTIVE},
        {on(P), Window::none, {}, ACTIVE},
        {fullscreen(), Window::hide, {}, FX_WAIT_PAUSE},
        {on(P, DOWN), Window::layout, {click(2020, 200)}, ACTIVE},
    });
}

TEST(EffectsCycle, AMissingOverlayWaitsAndLeavesTheStateAlone) {
    FxSamplerState state;
    ASSERT_TRUE(run_cycle(state, on(P, DOWN)).events.sent().size() == 2);
    const FxSamplerState before = state;
    Reading missing = on(Q, UP);
    missing.cycle.overlay_present = false;
    missing.cycle.screen = {0, 0, 1920, 1080};
    const FxCyclePlan plan = begin_fx_cycle(state, missing.cycle);
    EXPECT_FALSE(plan.active);
    EXPECT_TRUE(plan.window_steps.empty());
    EXPECT_EQ(plan.sleep, FX_WAIT_PAUSE);
    EXPECT_EQ(state.shown, before.shown);
    EXPECT_EQ(state.last_position, before.last_position);
    EXPECT_EQ(state.was_pressed, before.was_pressed);
    EXPECT_EQ(state.known_screen, before.known_screen);
    // Still shown over the same screen: no layout, no hide, and the held button is no new click.
    run_cycles({{on(P, DOWN), Window::none, {}, ACTIVE}}, state);
}

TEST(EffectsCycle, AChangedVirtualScreenLaysTheOverlayOutAgain) {
    Reading wider = on(P);
    wider.cycle.screen = {-1920, -200, 5760, 1280};
    Reading same_origin = on(P);
    same_origin.cycle.screen = {-1920, 0, 3840, 1200};
    run_cycles({
        {on(P), Window::layout, {move(2020, 200)}, ACTIVE},
        {wider, Window::layout, {}, ACTIVE},
        {wider, Window::none, {}, ACTIVE},
        {same_origin, Window::layout, {}, ACTIVE},
        {on(P), Window::layout, {}, ACTIVE},
        {on(P), Window::none, {}, ACTIVE},
    });
}

// The position on the overlay: the pointer minus the screen's origin, over the window's scale.
TEST(EffectsCycle, EventPositionsAreInTheOverlaysCssPixels) {
    struct Case {
        VirtualScreen screen;
        std::optional<double> scale;
        std::optional<ScreenPoint> pointer;
        double x, y;
    };
    const Case cases[] = {
        {{-1920, -100, 4480, 1540},
         1.5,
         ScreenPoint{-1000, 51},
         613.3333333333334,
         100.66666666666667},
        {{0, 0, 2560, 1440}, 1.25, ScreenPoint{1, 3}, 0.8, 2.4},
        // An unreadable scale counts as 1.0, and so does one that cannot be a window's.
        {{-1920, -100, 4480, 1540}, std::nullopt, ScreenPoint{-1000, 51}, 920, 151},
        {{-1920, -100, 4480, 1540}, 0.0, ScreenPoint{-1000, 51}, 920, 151},
        {{-1920, -100, 4480, 1540}, -2.0, ScreenPoint{-1000, 51}, 920, 151},
        {{-1920, -100, 4480, 1540}, NAN, ScreenPoint{-1000, 51}, 920, 151},
        {{-1920, -100, 4480, 1540}, INFINITY, ScreenPoint{-1000, 51}, 920, 151},
        // A failed GetCursorPos counts as (0, 0).
        {{-1920, -100, 4480, 1540}, 2.0, std::nullopt, 960, 50},
        // Far corners of the range: the difference does not fit 32 bits.
        {{INT32_MIN, 0, 1, 1}, 1.0, ScreenPoint{INT32_MAX, 0}, 4294967295.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "screen origin " << c.screen.left << ", " << c.screen.top);
        Reading input = on({7, 7}, DOWN);
        input.cycle.screen = c.screen;
        input.pointer.scale = c.scale;
        input.pointer.pointer = c.pointer;
        FxSamplerState state;
        const FxEvents out = run_cycle(state, input).events;
        ASSERT_EQ(out.sent().size(), 2u);
        EXPECT_EQ(out.events[0], click(c.x, c.y));
        EXPECT_EQ(out.events[1], move(c.x, c.y));
        EXPECT_EQ(state.last_position, c.pointer.value_or(ScreenPoint{0, 0}));
    }
}

} // namespace
