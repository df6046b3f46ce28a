// The window-manager queries behind the full-screen pause. Every one of them is as old as the
// monitor API, so they are imported from user32 directly rather than looked up.
#include "lib/os.h"

#include <algorithm>
#include <windows.h>

namespace tamsel::os {

namespace {

ScreenRect screen_rect(const RECT& rect) {
    return {rect.left, rect.top, rect.right, rect.bottom};
}

std::uintptr_t handle_value(HWND window) {
    return reinterpret_cast<std::uintptr_t>(window);
}

} // namespace

ForegroundAnswers foreground_answers() {
    ForegroundAnswers answers;
    const HWND foreground = GetForegroundWindow();
    answers.foreground = handle_value(foreground);
    answers.desktop = handle_value(GetDesktopWindow());
    answers.shell = handle_value(GetShellWindow());

    wchar_t name[std::tuple_size_v<decltype(ForegroundAnswers::class_units)>];
    const int length = GetClassNameW(foreground, name, static_cast<int>(std::size(name)));
    answers.class_length = static_cast<std::size_t>(std::max(length, 0));
    std::copy_n(name, answers.class_length, answers.class_units.begin());

    if (RECT rect; GetWindowRect(foreground, &rect)) {
        answers.window = screen_rect(rect);
    }
    static_assert(sizeof(MONITORINFO) == 40); // the record without the device name
    MONITORINFO info{};
    info.cbSize = sizeof info;
    const HMONITOR monitor = MonitorFromWindow(foreground, MONITOR_DEFAULTTONEAREST);
    if (monitor != nullptr && GetMonitorInfoW(monitor, &info)) {
        answers.monitor = screen_rect(info.rcMonitor);
    }
    return answers;
}

} // namespace tamsel::os
