#include "preview/preview_window.h"

#include <string>
#include <vector>

namespace tamsel::preview {

std::expected<void, std::string> PreviewWindow::show() {
    return record([this] { visible_ = true; });
}
std::expected<void, std::string> PreviewWindow::hide() {
    return record([this] { visible_ = focused_ = false; });
}
std::expected<void, std::string> PreviewWindow::unminimize() {
    return record([] {});
}
std::expected<void, std::string> PreviewWindow::focus() {
    return record([this] { focused_ = true; });
}
std::expected<void, std::string> PreviewWindow::set_position(std::int32_t x, std::int32_t y) {
    return record([&] { x_ = x, y_ = y; });
}
std::expected<void, std::string> PreviewWindow::set_size(std::int32_t width, std::int32_t height) {
    return record([&] { width_ = width, height_ = height; });
}
std::expected<void, std::string> PreviewWindow::set_ignore_cursor_events(bool ignore) {
    return record([&] { ignore_cursor_events_ = ignore; });
}
std::expected<void, std::string> PreviewWindow::set_always_on_top(bool on_top) {
    return record([&] { always_on_top_ = on_top; });
}

json::Value PreviewWindow::state() {
    std::lock_guard lock(mutex_);
    const auto number = [](std::int32_t n) {
        // Positions can be negative on a screen left of or above the primary one.
        json::Value v = json::Value::from_uint(0);
        v.text = std::to_string(n);
        return v;
    };
    const auto member = [](std::string key, json::Value value) {
        return json::Member{std::move(key), std::move(value), {}};
    };
    return json::Value::object(std::vector<json::Member>{
        member("visible", json::Value::from_bool(visible_)),
        member("focused", json::Value::from_bool(focused_)),
        member("x", number(x_)),
        member("y", number(y_)),
        member("width", number(width_)),
        member("height", number(height_)),
        member("ignore_cursor_events", json::Value::from_bool(ignore_cursor_events_)),
        member("always_on_top", json::Value::from_bool(always_on_top_)),
    });
}

} // namespace tamsel::preview
