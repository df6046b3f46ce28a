#include "logic/effects_cycle.h"

#include <cmath>

namespace tamsel {
namespace {

constexpr std::array LAYOUT_STEPS = {OverlayStep::position, OverlayStep::size,
                                     OverlayStep::click_through, OverlayStep::show,
                                     OverlayStep::always_on_top};
constexpr std::array HIDE_STEPS = {OverlayStep::hide};

// Hides a shown overlay and waits; what the sampler last read stays, so that a button held through
// the pause is not a new click when it ends.
FxCyclePlan go_idle(FxSamplerState& state, std::chrono::milliseconds pause) {
    FxCyclePlan plan;
    if (state.shown)
        plan.window_steps = HIDE_STEPS;
    plan.sleep = pause;
    state.shown = false;
    return plan;
}

// A scale of zero, below zero or not finite would put every event at infinity or nowhere; it is
// as good as none.
double usable_scale(std::optional<double> scale) {
    return scale && std::isfinite(*scale) && *scale > 0 ? *scale : 1.0;
}

} // namespace

FxCyclePlan begin_fx_cycle(FxSamplerState& state, const FxCycleInput& input) {
    FxCyclePlan plan;
    if (!input.overlay_present) {
        plan.sleep = FX_WAIT_PAUSE;
        return plan;
    }
    if (!input.sparkles && !input.trail)
        return go_idle(state, FX_EFFECTS_OFF_PAUSE);
    if (input.fullscreen)
        return go_idle(state, FX_WAIT_PAUSE);

    plan.active = true;
    plan.sleep = FX_ACTIVE_SLEEP;
    if (!state.shown || input.screen != state.known_screen) {
        plan.window_steps = LAYOUT_STEPS;
        plan.screen = input.screen;
        state.known_screen = input.screen;
    }
    return plan;
}

FxEvents end_fx_cycle(FxSamplerState& state, const FxCycleInput& input,
                      const FxPointerInput& read) {
    const double scale = usable_scale(read.scale);
    const ScreenPoint pointer = read.pointer.value_or(ScreenPoint{0, 0});
    const bool pressed =
        key_is_down(read.left_key) || (read.right_key.has_value() && key_is_down(*read.right_key));
    // In 64 bits: a pointer far from the screen's origin may not fit a 32-bit difference.
    const double x = static_cast<double>(std::int64_t{pointer.x} - input.screen.left) / scale;
    const double y = static_cast<double>(std::int64_t{pointer.y} - input.screen.top) / scale;

    FxEvents out;
    if (input.sparkles && pressed && !state.was_pressed)
        out.events[out.count++] = FxEvent{FxKind::click, x, y};
    if (input.trail && pointer != state.last_position)
        out.events[out.count++] = FxEvent{FxKind::move, x, y};

    // Kept up to date whatever the switches say, so that switching an effect on does not turn a
    // held button or a still pointer into an event.
    state.was_pressed = pressed;
    state.last_position = pointer;
    state.shown = true;
    return out;
}

} // namespace tamsel
