#include "preview/event_hub.h"

#include <vector>

namespace tamsel::preview {

std::optional<std::string> EventHub::Listener::next(std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    wake_.wait_for(lock, timeout, [this] { return closed_ || !pending_.empty(); });
    if (closed_ || pending_.empty())
        return std::nullopt;
    std::string message = std::move(pending_.front());
    pending_.pop_front();
    return message;
}

bool EventHub::Listener::closed() {
    std::lock_guard lock(mutex_);
    return closed_;
}

std::shared_ptr<EventHub::Listener> EventHub::listen(const std::string& label) {
    auto listener = std::make_shared<Listener>();
    std::lock_guard lock(mutex_);
    if (closed_)
        listener->closed_ = true;
    else
        listeners_.emplace(label, listener);
    return listener;
}

void EventHub::forget(const std::string& label, const std::shared_ptr<Listener>& listener) {
    std::lock_guard lock(mutex_);
    auto [first, last] = listeners_.equal_range(label);
    for (auto it = first; it != last; ++it) {
        if (it->second == listener) {
            listeners_.erase(it);
            return;
        }
    }
}

std::size_t EventHub::send(std::string_view label, const std::string& message) {
    std::vector<std::shared_ptr<Listener>> targets;
    {
        std::lock_guard lock(mutex_);
        auto [first, last] = listeners_.equal_range(label);
        for (auto it = first; it != last; ++it)
            targets.push_back(it->second);
    }
    for (const auto& listener : targets) {
        {
            std::lock_guard lock(listener->mutex_);
            listener->pending_.push_back(message);
        }
        listener->wake_.notify_one();
    }
    return targets.size();
}

void EventHub::close_all() {
    std::multimap<std::string, std::shared_ptr<Listener>, std::less<>> closing;
    {
        std::lock_guard lock(mutex_);
        closed_ = true;
        closing.swap(listeners_);
    }
    for (auto& [label, listener] : closing) {
        {
            std::lock_guard lock(listener->mutex_);
            listener->closed_ = true;
        }
        listener->wake_.notify_all();
    }
}

std::size_t EventHub::listeners(std::string_view label) {
    std::lock_guard lock(mutex_);
    return listeners_.count(label);
}

} // namespace tamsel::preview
