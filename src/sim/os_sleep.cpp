// Sleeping on Linux: a condition variable's timed wait is already as exact as the system allows.
#include "lib/os.h"

#include <condition_variable>
#include <mutex>

namespace tamsel::os {

void sleep_for(std::chrono::milliseconds duration, std::stop_token stop) {
    std::mutex sleeping;
    std::condition_variable_any woken;
    std::unique_lock lock(sleeping);
    woken.wait_for(lock, stop, duration, [] { return false; });
}

} // namespace tamsel::os
