#pragma once
// The preview's event-loop thread: every command and tray action runs on it, one at a time, in the
// order in which they arrived.
#include <condition_variable>
#include <deque>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

namespace tamsel::preview {

class EventLoop {
  public:
    EventLoop();
    // Runs what was queued before it stops; nothing queued is dropped.
    ~EventLoop();
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Queues the task; false once the loop is stopping.
    bool post(std::function<void()> task);

    // Runs the task on the loop and waits for its result; nullopt once the loop is stopping.
    template <class F> auto call(F&& f) -> std::optional<decltype(f())> {
        std::packaged_task<decltype(f())()> task(std::forward<F>(f));
        auto result = task.get_future();
        if (!post([&task] { task(); }))
            return std::nullopt;
        return result.get();
    }

    bool on_loop_thread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void run();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> queue_;
    bool stopping_ = false;
    std::thread thread_;
};

} // namespace tamsel::preview
