// The simulated windows in front: whatever answers the test set.
#include "lib/os.h"
#include "sim/sim_state.h"

namespace tamsel::os {

ForegroundAnswers foreground_answers() {
    return sim::detail::with_state([](sim::detail::State& s) { return s.foreground; });
}

} // namespace tamsel::os

namespace tamsel::sim {

void set_foreground(const ForegroundAnswers& answers) {
    detail::with_state([&](detail::State& s) { s.foreground = answers; });
}

} // namespace tamsel::sim
