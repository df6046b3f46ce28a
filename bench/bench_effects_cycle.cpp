// The effects sampler's active cycle on the simulated layer: the switches under the lock, the
// full-screen test, the screen, pointer and button queries, the steps and the two event payloads.
// The pointer moves and a button goes down every other cycle, so each pass sends a move and every
// second one a click too. The shell does nothing, so that what is counted is the sampler's own.
#include "lib/app_state.h"
#include "lib/effects_sampler.h"
#include "quiet_shell.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> allocations = 0;

} // namespace

// Every allocation of the process is counted, so a cycle that allocates shows in its counter. GCC
// takes the free() below for one of memory from the built-in new, which this new replaces.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace tamsel {
namespace {

void effects_sampler_cycle(benchmark::State& bench, bool effects_on) {
    sim::reset();
    sim::set_virtual_screen({-1920, 0, 3840, 1080});
    Settings settings;
    settings.sparkles = settings.trail = effects_on;
    AppState state("C:\\data", "C:\\packs", settings);
    bench::QuietShell shell;
    EffectsSampler sampler(shell, state);
    std::int32_t step = 0;
    sampler.run_cycle(); // the first layout; allocations from here on are the steady state's
    const std::size_t before = allocations.load();
    for (auto _ : bench) {
        ++step;
        sim::set_pointer({100 + (step & 1), 200});
        sim::set_buttons((step & 1) != 0 ? INT16_MIN : 0, 0);
        benchmark::DoNotOptimize(sampler.run_cycle());
    }
    bench.counters["allocations_per_cycle"] = benchmark::Counter(
        static_cast<double>(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK_CAPTURE(effects_sampler_cycle, active, true);
BENCHMARK_CAPTURE(effects_sampler_cycle, effects_off, false);

} // namespace
} // namespace tamsel
