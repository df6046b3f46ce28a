#pragma once
// A shell whose windows and sends succeed and do nothing, so that a benchmark of the effects
// sampler counts the sampler's own work: the real shells' window operations and sends run on
// their event-loop thread, not the sampler's.
#include "lib/shell.h"

#include <atomic>
#include <cstdlib>

namespace tamsel::bench {

class QuietWindow final : public Window {
  public:
    std::expected<void, std::string> show() override { return {}; }
    std::expected<void, std::string> hide() override { return {}; }
    std::expected<void, std::string> unminimize() override { return {}; }
    std::expected<void, std::string> focus() override { return {}; }
    std::expected<void, std::string> set_position(std::int32_t, std::int32_t) override {
        return {};
    }
    std::expected<void, std::string> set_size(std::int32_t, std::int32_t) override { return {}; }
    std::expected<void, std::string> set_ignore_cursor_events(bool) override { return {}; }
    std::expected<void, std::string> set_always_on_top(bool) override { return {}; }
    // Asked once in every active cycle, so it counts them.
    std::expected<double, std::string> scale_factor() override {
        active_cycles.fetch_add(1, std::memory_order_relaxed);
        return 1.25;
    }
    std::atomic<std::size_t> active_cycles = 0;
};

class QuietShell final : public Shell {
  public:
    Window* window(std::string_view label) override { return label == "fx" ? &overlay : nullptr; }
    std::expected<void, std::string> emit(std::string_view, std::string_view,
                                          const json::Value&) override {
        events.fetch_add(1, std::memory_order_relaxed);
        return {};
    }
    void exit(int) override {}
    StartWithWindows& start_with_windows() override { std::abort(); }
    Opener& opener() override { std::abort(); }

    QuietWindow overlay;
    std::atomic<std::size_t> events = 0;
};

} // namespace tamsel::bench
