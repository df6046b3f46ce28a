#pragma once
// A Shell for tests: records what the program asks of it (events, exit requests, window operations,
// addresses opened) and lets a test make each facility fail. Safe to use from several threads.
#include "lib/shell.h"

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace tamsel::test {

struct EmittedEvent {
    std::string label;
    std::string event;
    std::string payload; // compact JSON
    bool operator==(const EmittedEvent&) const = default;
};

class RecordingShell final : public Shell {
  public:
    // The windows "main" and "fx" exist unless the test names others.
    explicit RecordingShell(std::vector<std::string> labels = {"main", "fx"}) {
        for (auto& label : labels)
            windows_.emplace(label, std::make_unique<RecordingWindow>(*this));
    }

    // ---- Recorded ----
    std::vector<EmittedEvent> emitted() const { return locked(emitted_); }
    std::vector<int> exit_requests() const { return locked(exit_requests_); }
    std::vector<std::string> opened() const { return locked(opened_); }
    // "show", "focus", "set_position 10 20", ... in call order.
    std::vector<std::string> window_calls(const std::string& label) const {
        std::lock_guard lock(mutex_);
        return windows_.at(label)->calls;
    }
    // "is_enabled", "enable", "disable" in call order.
    std::vector<std::string> autostart_calls() const { return locked(start_.calls); }

    // ---- Set up by the test ----
    // The start-with-Windows entry as Windows would hold it.
    void set_autostart_entry(bool enabled) {
        std::lock_guard lock(mutex_);
        start_.enabled = enabled;
    }
    bool autostart_entry() const { return locked(start_.enabled); }
    // Each failure stays until cleared with nullopt.
    void fail_is_enabled(std::optional<std::string> error) { set(start_.is_enabled_error, error); }
    void fail_enable(std::optional<std::string> error) { set(start_.enable_error, error); }
    void fail_disable(std::optional<std::string> error) { set(start_.disable_error, error); }
    void fail_open(std::optional<std::string> error) { set(opener_.error, error); }
    void fail_emit(std::optional<std::string> error) { set(emit_error_, error); }
    void fail_window_calls(std::optional<std::string> error) { set(window_error_, error); }
    void set_scale_factor(double factor) { set(scale_factor_, factor); }

    // ---- Shell ----
    Window* window(std::string_view label) override {
        std::lock_guard lock(mutex_);
        auto found = windows_.find(std::string(label));
        return found == windows_.end() ? nullptr : found->second.get();
    }

    std::expected<void, std::string> emit(std::string_view label, std::string_view event,
                                          const json::Value& payload) override {
        std::lock_guard lock(mutex_);
        emitted_.push_back({std::string(label), std::string(event), json::write_compact(payload)});
        return outcome(emit_error_);
    }

    void exit(int status) override {
        std::lock_guard lock(mutex_);
        exit_requests_.push_back(status);
    }

    StartWithWindows& start_with_windows() override { return start_; }
    Opener& opener() override { return opener_; }

  private:
    static std::expected<void, std::string> outcome(const std::optional<std::string>& error) {
        if (error)
            return std::unexpected(*error);
        return {};
    }

    template <class T> T locked(const T& field) const {
        std::lock_guard lock(mutex_);
        return field;
    }
    template <class T> void set(T& field, T value) {
        std::lock_guard lock(mutex_);
        field = std::move(value);
    }

    class RecordingWindow final : public Window {
      public:
        explicit RecordingWindow(RecordingShell& shell) : shell_(shell) {}
        std::vector<std::string> calls; // guarded by the shell's mutex

        std::expected<void, std::string> show() override { return record("show"); }
        std::expected<void, std::string> hide() override { return record("hide"); }
        std::expected<void, std::string> unminimize() override { return record("unminimize"); }
        std::expected<void, std::string> focus() override { return record("focus"); }
        std::expected<void, std::string> set_position(std::int32_t x, std::int32_t y) override {
            return record("set_position " + std::to_string(x) + " " + std::to_string(y));
        }
        std::expected<void, std::string> set_size(std::int32_t width,
                                                  std::int32_t height) override {
            return record("set_size " + std::to_string(width) + " " + std::to_string(height));
        }
        std::expected<void, std::string> set_ignore_cursor_events(bool ignore) override {
            return record(std::string("set_ignore_cursor_events ") + (ignore ? "true" : "false"));
        }
        std::expected<void, std::string> set_always_on_top(bool on_top) override {
            return record(std::string("set_always_on_top ") + (on_top ? "true" : "false"));
        }
        std::expected<double, std::string> scale_factor() override {
            std::lock_guard lock(shell_.mutex_);
            calls.push_back("scale_factor");
            if (shell_.window_error_)
                return std::unexpected(*shell_.window_error_);
            return shell_.scale_factor_;
        }

      private:
        std::expected<void, std::string> record(std::string call) {
            std::lock_guard lock(shell_.mutex_);
            calls.push_back(std::move(call));
            return outcome(shell_.window_error_);
        }
        RecordingShell& shell_;
    };

    // An in-memory start-with-Windows entry.
    class MemoryStartWithWindows final : public StartWithWindows {
      public:
        explicit MemoryStartWithWindows(std::mutex& mutex) : mutex_(mutex) {}
        bool enabled = false;
        std::optional<std::string> is_enabled_error, enable_error, disable_error;
        std::vector<std::string> calls;

        std::expected<bool, std::string> is_enabled() override {
            std::lock_guard lock(mutex_);
            calls.push_back("is_enabled");
            if (is_enabled_error)
                return std::unexpected(*is_enabled_error);
            return enabled;
        }
        std::expected<void, std::string> enable() override { return change("enable", true); }
        std::expected<void, std::string> disable() override { return change("disable", false); }

      private:
        std::expected<void, std::string> change(const char* call, bool to) {
            std::lock_guard lock(mutex_);
            calls.push_back(call);
            const auto& error = to ? enable_error : disable_error;
            if (error)
                return std::unexpected(*error);
            enabled = to;
            return {};
        }
        std::mutex& mutex_;
    };

    class RecordingOpener final : public Opener {
      public:
        RecordingOpener(std::mutex& mutex, std::vector<std::string>& opened)
            : mutex_(mutex), opened_(opened) {}
        std::optional<std::string> error;

        // Records every address asked for, whether or not the opening then fails.
        std::expected<void, std::string> open(const std::string& address) override {
            std::lock_guard lock(mutex_);
            opened_.push_back(address);
            return outcome(error);
        }

      private:
        std::mutex& mutex_;
        std::vector<std::string>& opened_;
    };

    mutable std::mutex mutex_;
    std::map<std::string, std::unique_ptr<RecordingWindow>> windows_;
    std::vector<EmittedEvent> emitted_;
    std::vector<int> exit_requests_;
    std::vector<std::string> opened_;
    std::optional<std::string> emit_error_, window_error_;
    double scale_factor_ = 1.0;
    MemoryStartWithWindows start_{mutex_};
    RecordingOpener opener_{mutex_, opened_};
};

} // namespace tamsel::test
