#pragma once
// One cycle of the effects sampler as a pure step: the answers the thread read, and the sampler's
// own state, in; the overlay window steps, the "fx" events and the sleep out. The thread around it
// only asks the system and carries out what the step returns.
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

// What the thread read in this cycle. Only the first two are needed when the overlay is missing,
// and only the first four in a cycle that goes idle; the thread may leave the rest at their
// defaults then.
struct FxCycleInput {
    bool sparkles = false;
    bool trail = false;
    bool overlay_present = false;
    bool fullscreen = false;
    VirtualScreen screen{0, 0, 0, 0};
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

struct FxCycleOutput {
    // To carry out in this order; position and size take `screen`. Errors are to be ignored.
    std::span<const OverlayStep> window_steps;
    VirtualScreen screen{0, 0, 0, 0};
    // The click, if any, comes before the move.
    std::array<FxEvent, 2> events{};
    std::uint8_t event_count = 0;
    std::chrono::milliseconds sleep{0};

    std::span<const FxEvent> sent() const { return std::span(events).first(event_count); }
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

FxCycleOutput step_fx_cycle(FxSamplerState& state, const FxCycleInput& input);

} // namespace tamsel
