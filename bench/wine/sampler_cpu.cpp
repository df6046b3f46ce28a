// sampler_cpu <off|on> <seconds>: the effects sampler's thread with the real Windows calls, and
// the processor time it took over that many seconds, as a share of one core. The effects are both
// off, or both on; whether the pointer moves meanwhile is up to the caller
// (bench/wine/sampler_cpu.sh moves it with xdotool).
#include "../quiet_shell.h"
#include "lib/app_state.h"
#include "lib/effects_sampler.h"

#include <pthread.h>
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double seconds_of(const FILETIME& time) {
    ULARGE_INTEGER units;
    units.LowPart = time.dwLowDateTime;
    units.HighPart = time.dwHighDateTime;
    return static_cast<double>(units.QuadPart) / 1e7; // 100 ns units
}

// Kernel and user time of the thread so far.
double cpu_seconds(HANDLE thread) {
    FILETIME created, exited, kernel, user;
    if (!GetThreadTimes(thread, &created, &exited, &kernel, &user)) {
        std::fprintf(stderr, "GetThreadTimes failed: %lu\n", GetLastError());
        std::exit(1);
    }
    return seconds_of(kernel) + seconds_of(user);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || (std::strcmp(argv[1], "off") != 0 && std::strcmp(argv[1], "on") != 0)) {
        std::fprintf(stderr, "usage: sampler_cpu <off|on> <seconds>\n");
        return 2;
    }
    const bool on = std::strcmp(argv[1], "on") == 0;
    const double seconds = std::atof(argv[2]);

    tamsel::Settings settings;
    settings.sparkles = settings.trail = on;
    auto state = std::make_shared<tamsel::AppState>("C:\\unused", "C:\\unused", settings);
    tamsel::bench::QuietShell shell;
    std::jthread sampler = tamsel::start_effects_sampler(shell, state);
    const HANDLE thread = pthread_gethandle(sampler.native_handle());

    Sleep(1000); // past the start and the first layout
    const double cpu_before = cpu_seconds(thread);
    const std::size_t events_before = shell.events.load();
    const std::size_t cycles_before = shell.overlay.active_cycles.load();
    Sleep(static_cast<DWORD>(seconds * 1000));
    const double cpu = cpu_seconds(thread) - cpu_before;
    const double cycles = static_cast<double>(shell.overlay.active_cycles.load() - cycles_before);
    std::printf(
        "effects %s: %.3f s of processor time in %.0f s, %.4f %% of one core%s, %.1f active "
        "cycles a second, %zu events\n",
        argv[1], cpu, seconds, 100 * cpu / seconds, on ? "" : " (target: at most 0.05 %)",
        cycles / seconds, shell.events.load() - events_before);
    return 0;
}
