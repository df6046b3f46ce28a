#include "preview/event_loop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace tamsel::preview {
namespace {

TEST(PreviewEventLoop, RunsTasksOneAtATimeOnOneThreadInArrivalOrder) {
    constexpr int posters = 8, per_poster = 200;
    std::mutex mutex;
    std::vector<std::pair<int, int>> ran; // (poster, sequence) in running order
    std::atomic<int> running = 0, most_at_once = 0;
    std::thread::id loop_thread;
    {
        EventLoop loop;
        std::vector<std::thread> threads;
        for (int p = 0; p < posters; ++p) {
            threads.emplace_back([&, p] {
                for (int i = 0; i < per_poster; ++i) {
                    loop.post([&, p, i] {
                        most_at_once = std::max(most_at_once.load(), ++running);
                        {
                            std::lock_guard lock(mutex);
                            if (ran.empty())
                                loop_thread = std::this_thread::get_id();
                            else if (loop_thread != std::this_thread::get_id())
                                ADD_FAILURE() << "task ran on a second thread";
                            ran.emplace_back(p, i);
                        }
                        --running;
                    });
                }
            });
        }
        for (auto& t : threads)
            t.join();
    } // what was queued still runs before the loop ends

    EXPECT_EQ(most_at_once, 1);
    ASSERT_EQ(ran.size(), std::size_t{posters * per_poster});
    std::vector<int> next(posters, 0);
    for (const auto& [p, i] : ran)
        EXPECT_EQ(i, next[p]++) << "poster " << p;
}

TEST(PreviewEventLoop, CallWaitsForTheResultFromTheLoop) {
    EventLoop loop;
    const auto caller = std::this_thread::get_id();
    const auto result = loop.call([&] { return std::this_thread::get_id() != caller; });
    EXPECT_EQ(result, std::optional<bool>(true));
}

} // namespace
} // namespace tamsel::preview
