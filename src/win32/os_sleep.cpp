// Sleeping to the millisecond: a high-resolution waitable timer (Windows 10 1803 and later), or
// where Windows has none an ordinary wait, which ends on the clock's tick.
#include "lib/os.h"
#include "win32/handles.h"

#include <windows.h>

#include <algorithm>
#include <chrono>

namespace tamsel::os {

namespace {

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

HANDLE create_timer() {
    if (HANDLE timer = CreateWaitableTimerExW(
            nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS)) {
        return timer;
    }
    return CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

} // namespace

// At most this long between two looks at the stop request: the sampler's longest pause, so that
// its sleeps are waited in one piece and a stop is seen when the pause ends. A callback on the
// request would end the sleep at once, but the runtime's stop callbacks can lose the wake-up that
// lets the sleeping thread deregister its own, and the thread would then never end.
constexpr std::chrono::milliseconds LONGEST_WAIT{500};

void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    const win32::WaitableHandle timer(create_timer());
    const auto end = std::chrono::steady_clock::now() + duration;
    while (!stop.stop_requested()) {
        // Rounded up: a wait that ended a fraction early waits out the rest.
        const auto left =
            std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left <= std::chrono::milliseconds::zero())
            return;
        const auto wait = std::min(left, LONGEST_WAIT);
        LARGE_INTEGER due;
        due.QuadPart = -static_cast<LONGLONG>(wait.count()) * 10'000; // relative, in 100 ns
        if (timer.valid() && SetWaitableTimer(timer.get(), &due, 0, nullptr, nullptr, FALSE))
            WaitForSingleObject(timer.get(), INFINITE);
        else
            Sleep(static_cast<DWORD>(wait.count()));
    }
}

} // namespace tamsel::os
