// Sleeping to the millisecond: a high-resolution waitable timer (Windows 10 1803 and later) beside
// an event that a stop request sets. Where Windows has no such timer, an ordinary one, which ends
// on the clock's tick like any other wait.
#include "lib/os.h"
#include "win32/handles.h"

#include <windows.h>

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

// Made once for each thread that sleeps, as the sampler does sixty times a second.
struct Sleeper {
    win32::WaitableHandle timer{create_timer()};
    win32::WaitableHandle stop{CreateEventW(nullptr, TRUE, FALSE, nullptr)};
};

} // namespace

void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    thread_local Sleeper sleeper;
    ResetEvent(sleeper.stop.get());
    const HANDLE stop_event = sleeper.stop.get();
    std::stop_callback wake(stop, [stop_event] { SetEvent(stop_event); });

    LARGE_INTEGER due;
    due.QuadPart = -static_cast<LONGLONG>(duration.count()) * 10'000; // relative, in 100 ns
    if (sleeper.timer.valid() &&
        SetWaitableTimer(sleeper.timer.get(), &due, 0, nullptr, nullptr, FALSE)) {
        const HANDLE either[] = {sleeper.timer.get(), stop_event};
        WaitForMultipleObjects(2, either, FALSE, INFINITE);
        return;
    }
    // No timer at all: the event's own timed wait.
    WaitForSingleObject(stop_event, static_cast<DWORD>(duration.count()));
}

} // namespace tamsel::os
