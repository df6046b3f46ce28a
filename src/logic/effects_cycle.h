#pragma once
// One cycle of the effects sampler as pure steps: the answers the thread read, and the sampler's
// own state, in; the overlay window steps, the "fx" events and the sleep out. The thread around it
// only asks the system and carries out what the steps return. A cycle is decided first, then, if
// it is active, its events come from what the thread read after laying the overlay out.
#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>

namespace tamsel {

enum class FxKind : std::uint8_t { click, move };

// The payload of the "fx" event: a point in the overlay page's CSS pixels, measured from the
// overlay window's top-left corner.
struct FxEvent {
    FxKind kind;
    double x;
    double y;
    bool operator==(const FxEvent&) const = default;
};

struct ScreenPoint {
    std::int32_t x;
    std::int32_t y;
    bool operator==(const ScreenPoint&) const = default;
};

// The virtual screen in physical pixels, as the system metrics report it.
struct VirtualScreen {
    std::int32_t left;
    std::int32_t top;
    std::int32_t width;
    std::int32_t height;
    bool operator==(const VirtualScreen&) const = default;
};

struct FxSamplerState {
    // Laid out and shown by the sampler, and not hidden since.
    bool shown = false;
    // The smallest values match no real position, so the first active cycle sees a move.
    ScreenPoint last_position{INT32_MIN, INT32_MIN};
    bool was_pressed = false;
    // The virtual screen of the last layout.
    VirtualScreen known_screen{0, 0, 0, 0};
};

// What the thread read before deciding the cycle. Only the first two are needed when the overlay
// is missing, and only the first four in a cycle that goes idle; the thread may leave the rest at
// their defaults then.
struct FxCycleInput {
    bool sparkles = false;
    bool trail = false;
    bool overlay_present = false;
    bool fullscreen = false;
    VirtualScreen screen{0, 0, 0, 0};
};

// What the thread read in an active cycle once the overlay was laid out: the window's scale is
// the one of the monitor the layout put it on.
struct FxPointerInput {
    // Empty when the scale factor could not be read.
    std::optional<double> scale = std::nullopt;
    // Empty when GetCursorPos failed.
    std::optional<ScreenPoint> pointer = std::nullopt;
    // GetAsyncKeyState answers. The right button is asked only when the left one is up
    // (fx_needs_right_button); leave it empty otherwise.
    std::int16_t left_key = 0;
    std::optional<std::int16_t> right_key = std::nullopt;
};

enum class OverlayStep : std::uint8_t { position, size, click_through, show, always_on_top, hide };

struct FxCyclePlan {
    // To carry out in this order; position and size take `screen`. Errors are to be ignored.
    std::span<const OverlayStep> window_steps;
    VirtualScreen screen{0, 0, 0, 0};
    // An active cycle goes on to read the pointer and end with end_fx_cycle.
    bool active = false;
    std::chrono::milliseconds sleep{0};
};

struct FxEvents {
    // The click, if any, comes before the move.
    std::array<FxEvent, 2> events{};
    std::uint8_t count = 0;

    std::span<const FxEvent> sent() const { return std::span(events).first(count); }
};

inline constexpr std::chrono::milliseconds FX_ACTIVE_SLEEP{16};
inline constexpr std::chrono::milliseconds FX_EFFECTS_OFF_PAUSE{300};
// Full-screen program in front, or no overlay window.
inline constexpr std::chrono::milliseconds FX_WAIT_PAUSE{500};

// A button counts as down by its current state, the top bit; the low bit only tells that it was
// pressed at some time since the last call, which would turn a press long gone into a click.
constexpr bool key_is_down(std::int16_t key_state) {
    return key_state < 0;
}

// Whether the thread has to ask the right button, given the left button's answer.
constexpr bool fx_needs_right_button(std::int16_t left_key) {
    return !key_is_down(left_key);
}

// Decides the cycle: wait, go idle (hiding a shown overlay), or run active, laying the overlay out
// when it is not shown or the screen changed.
FxCyclePlan begin_fx_cycle(FxSamplerState& state, const FxCycleInput& input);
// The events of an active cycle, after its plan's window steps; the state then follows the
// pointer and the buttons whatever the switches say.
FxEvents end_fx_cycle(FxSamplerState& state, const FxCycleInput& input,
                      const FxPointerInput& pointer);

} // namespace tamsel
