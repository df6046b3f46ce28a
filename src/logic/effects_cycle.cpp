#include "logic/effects_cycle.h"

namespace tamsel {
namespace {

constexpr std::array LAYOUT_STEPS = {OverlayStep::position, OverlayStep::size,
                                     OverlayStep::click_through, OverlayStep::show,
                                     OverlayStep::always_on_top};
constexpr std::array HIDE_STEPS = {OverlayStep::hide};

// Hides a shown overlay and waits; what the sampler last read stays, so that a button held through
// the pause is not a new click when it ends.
FxCycleOutput go_idle(FxSamplerState& state, std::chrono::milliseconds pause) {
    FxCycleOutput out;
    if (state.shown)
        out.window_steps = HIDE_STEPS;
    out.sleep = pause;
    state.shown = false;
    return out;
}

} // namespace

FxCycleOutput step_fx_cycle(FxSamplerState& state, const FxCycleInput& input) {
    if (!input.overlay_present) {
        FxCycleOutput out;
        out.sleep = FX_WAIT_PAUSE;
        return out;
    }
    if (!input.sparkles && !input.trail)
        return go_idle(state, FX_EFFECTS_OFF_PAUSE);
    if (input.fullscreen)
        return go_idle(state, FX_WAIT_PAUSE);

    FxCycleOutput out;
    out.sleep = FX_ACTIVE_SLEEP;
    if (!state.shown || input.screen != state.known_screen) {
        out.window_steps = LAYOUT_STEPS;
        out.screen = input.screen;
        state.known_screen = input.screen;
    }

    const double scale = input.scale.value_or(1.0);
    const ScreenPoint pointer = input.pointer.value_or(ScreenPoint{0, 0});
    const bool pressed = key_is_down(input.left_key) ||
                         (input.right_key.has_value() && key_is_down(*input.right_key));
    // In 64 bits: a pointer far from the screen's origin may not fit a 32-bit difference.
    const double x = static_cast<double>(std::int64_t{pointer.x} - input.screen.left) / scale;
    const double y = static_cast<double>(std::int64_t{pointer.y} - input.screen.top) / scale;

    if (input.sparkles && pressed && !state.was_pressed)
        out.events[out.event_count++] = FxEvent{FxKind::click, x, y};
    if (input.trail && pointer != state.last_position)
        out.events[out.event_count++] = FxEvent{FxKind::move, x, y};

    // Kept up to date whatever the switches say, so that switching an effect on does not turn a
    // held button or a still pointer into an event.
    state.was_pressed = pressed;
    state.last_position = pointer;
    state.shown = true;
    return out;
}

} // namespace tamsel
