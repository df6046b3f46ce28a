#pragma once
// Whether a full-screen program is in front, judged from what the window manager answered.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tamsel {

// Edges in physical screen pixels, right and bottom exclusive, as Windows reports rectangles.
struct ScreenRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const ScreenRect&) const = default;
};

// The answers of the foreground queries, unjudged. Windows are opaque handle values, 0 where
// Windows gave none; a rectangle whose query failed is nullopt.
struct ForegroundAnswers {
    std::uintptr_t foreground = 0; // GetForegroundWindow
    std::uintptr_t desktop = 0;    // GetDesktopWindow
    std::uintptr_t shell = 0;      // GetShellWindow
    // The foreground window's class as GetClassNameW writes it into a buffer of 64 units: the
    // count it returned (0 when the name could not be read) and the units themselves.
    std::array<char16_t, 64> class_units{};
    std::size_t class_length = 0;
    std::optional<ScreenRect> window;  // GetWindowRect of the foreground window
    std::optional<ScreenRect> monitor; // rcMonitor of its nearest monitor

    std::u16string_view class_name() const {
        return {class_units.data(), std::min(class_length, class_units.size())};
    }
};

// True when a window other than the desktop and its background covers its whole monitor. Any
// answer missing makes it false, so that effects go on when the foreground cannot be judged.
bool fullscreen_in_front(const ForegroundAnswers& answers);

} // namespace tamsel
