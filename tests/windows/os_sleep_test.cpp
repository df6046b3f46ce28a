// Sleeping with the real timers under Wine: never short of the time asked, and cut short at once
// by a stop request, whether it comes before the sleep or during it.
#include "lib/os.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

TEST(OsSleep, SleepsAtLeastTheTimeAskedEveryTime) {
    for (const auto duration : {1ms, 16ms, 16ms, 300ms}) {
        const auto start = Clock::now();
        tamsel::os::sleep_for(duration, std::stop_token{});
        EXPECT_GE(Clock::now() - start, duration);
    }
}

TEST(OsSleep, AStopRequestEndsTheSleep) {
    // A minute's sleep that ends long before its time can only have been ended by the request.
    std::stop_source before;
    before.request_stop();
    const auto start = Clock::now();
    tamsel::os::sleep_for(60s, before.get_token());
    EXPECT_LT(Clock::now() - start, 30s) << "requested before the sleep";

    std::jthread sleeper([](std::stop_token stop) {
        for (int i = 0; i < 2; ++i) // the second sleep finds the request standing
            tamsel::os::sleep_for(60s, stop);
    });
    std::this_thread::sleep_for(50ms);
    const auto asked = Clock::now();
    sleeper.request_stop();
    sleeper.join();
    EXPECT_LT(Clock::now() - asked, 30s) << "requested during the sleep";
}

} // namespace
