#pragma once
// A window of the preview. The page runs in a browser tab, which the host cannot move or hide, so
// every operation is recorded, succeeds, and can be read back through the test control channel.
#include "lib/shell.h"

#include <cstdint>
#include <mutex>

namespace tamsel::preview {

class PreviewWindow final : public Window {
  public:
    std::expected<void, std::string> show() override;
    std::expected<void, std::string> hide() override;
    std::expected<void, std::string> unminimize() override;
    std::expected<void, std::string> focus() override;
    std::expected<void, std::string> set_position(std::int32_t x, std::int32_t y) override;
    std::expected<void, std::string> set_size(std::int32_t width, std::int32_t height) override;
    std::expected<void, std::string> set_ignore_cursor_events(bool ignore) override;
    std::expected<void, std::string> set_always_on_top(bool on_top) override;
    // The page's pixels are the browser's business; the host sees the 96-DPI scale.
    std::expected<double, std::string> scale_factor() override { return 1.0; }

    // {"visible":..,"focused":..,"x":..,"y":..,"width":..,"height":..,"ignore_cursor_events":..,
    //  "always_on_top":..}
    json::Value state();

  private:
    template <class Change> std::expected<void, std::string> record(Change change) {
        std::lock_guard lock(mutex_);
        change();
        return {};
    }

    std::mutex mutex_;
    bool visible_ = false, focused_ = false, ignore_cursor_events_ = false, always_on_top_ = false;
    std::int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
};

} // namespace tamsel::preview
