#pragma once
// The pages' event streams: each listener is one open event stream of a window label.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel::preview {

class EventHub {
  public:
    class Listener {
      public:
        // The next message, nullopt after `timeout` without one; closed() says whether to go on.
        std::optional<std::string> next(std::chrono::milliseconds timeout);
        bool closed();

      private:
        friend class EventHub;
        std::mutex mutex_;
        std::condition_variable wake_;
        std::deque<std::string> pending_;
        bool closed_ = false;
    };

    std::shared_ptr<Listener> listen(const std::string& label);
    void forget(const std::string& label, const std::shared_ptr<Listener>& listener);
    // How many listeners got the message.
    std::size_t send(std::string_view label, const std::string& message);
    // Ends every stream, so that server threads serving them return.
    void close_all();
    std::size_t listeners(std::string_view label);

  private:
    std::mutex mutex_;
    std::multimap<std::string, std::shared_ptr<Listener>, std::less<>> listeners_;
    bool closed_ = false;
};

} // namespace tamsel::preview
