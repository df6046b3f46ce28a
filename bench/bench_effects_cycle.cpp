// One active cycle of the effects sampler's step: the pointer moves and a button goes down every
// other cycle, so that each pass has a move and every second one a click too.
#include "logic/effects_cycle.h"

#include <benchmark/benchmark.h>

namespace tamsel {
namespace {

void active_effects_cycle(benchmark::State& bench) {
    FxSamplerState state;
    FxCycleInput input{.sparkles = true,
                       .trail = true,
                       .overlay_present = true,
                       .fullscreen = false,
                       .screen = {-1920, 0, 3840, 1080},
                       .scale = 1.25,
                       .pointer = ScreenPoint{100, 200},
                       .left_key = 0,
                       .right_key = 0};
    std::int32_t step = 0;
    for (auto _ : bench) {
        ++step;
        input.pointer = ScreenPoint{100 + (step & 1), 200};
        input.left_key = (step & 1) != 0 ? INT16_MIN : 0;
        benchmark::DoNotOptimize(step_fx_cycle(state, input));
    }
}
BENCHMARK(active_effects_cycle);

} // namespace
} // namespace tamsel
