#pragma once
// A top-level window of the test's own, for tests that need a real window in front or under the
// pointer. Its messages are pumped by whoever waits on it.
#include <windows.h>

namespace tamsel::test {

inline void pump_messages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        DispatchMessageW(&message);
    }
}

// No window of any program in front: the desktop, or none at all once the last window in front has
// gone with its process.
inline bool nothing_in_front() {
    const HWND front = GetForegroundWindow();
    return front == nullptr || front == GetDesktopWindow();
}

// The whole rectangle of the primary monitor, taskbar area included.
inline RECT primary_monitor() {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info);
    return info.rcMonitor;
}

class TopWindow {
  public:
    TopWindow(const wchar_t* class_name, DWORD style, const RECT& rect) {
        WNDCLASSW window_class{};
        window_class.lpfnWndProc = DefWindowProcW;
        window_class.hInstance = GetModuleHandleW(nullptr);
        window_class.lpszClassName = class_name;
        RegisterClassW(&window_class); // a class registered by an earlier step is reused
        window_ = CreateWindowExW(0, class_name, L"Tamsel test window", style, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr,
                                  window_class.hInstance, nullptr);
    }
    TopWindow(const TopWindow&) = delete;
    TopWindow& operator=(const TopWindow&) = delete;
    ~TopWindow() {
        if (window_ != nullptr) {
            DestroyWindow(window_);
        }
    }
    HWND get() const { return window_; }

    // Shows the window and waits until the window manager has it in front.
    bool bring_to_front() const {
        ShowWindow(window_, SW_SHOW);
        SetForegroundWindow(window_);
        for (int i = 0; i < 200 && GetForegroundWindow() != window_; ++i) {
            pump_messages();
            Sleep(10);
        }
        pump_messages();
        return GetForegroundWindow() == window_;
    }

  private:
    HWND window_ = nullptr;
};

} // namespace tamsel::test
