// The simulated pointer, buttons and virtual screen: whatever the test set.
#include "lib/os.h"
#include "sim/sim_state.h"

namespace tamsel::os {

using sim::detail::State;
using sim::detail::with_state;

VirtualScreen virtual_screen() {
    return with_state([](State& s) { return s.screen; });
}

std::optional<ScreenPoint> pointer_position() {
    if (sim::detail::injected_fault(sim::Op::CursorPos)) {
        return std::nullopt;
    }
    return with_state([](State& s) { return s.pointer; });
}

std::int16_t left_button_state() {
    if (sim::detail::injected_fault(sim::Op::LeftButtonState)) {
        return 0;
    }
    return with_state([](State& s) { return s.left_button; });
}

std::int16_t right_button_state() {
    if (sim::detail::injected_fault(sim::Op::RightButtonState)) {
        return 0;
    }
    return with_state([](State& s) { return s.right_button; });
}

} // namespace tamsel::os

namespace tamsel::sim {

using detail::State;
using detail::with_state;

void set_virtual_screen(const VirtualScreen& screen) {
    with_state([&](State& s) { s.screen = screen; });
}

void set_pointer(const ScreenPoint& position) {
    with_state([&](State& s) { s.pointer = position; });
}

void set_buttons(std::int16_t left, std::int16_t right) {
    with_state([=](State& s) {
        s.left_button = left;
        s.right_button = right;
    });
}

} // namespace tamsel::sim
