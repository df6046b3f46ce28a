#pragma once
// The notification-area icon and its menu. It has a hidden window of its own: the icon's clicks
// come to it, and so does Explorer's broadcast when the taskbar is made anew, after which the icon
// is added again.
#include "lib/shell.h"

#include <windows.h>

#include <expected>
#include <memory>
#include <string>

namespace tamsel::win32 {

class TrayIcon {
  public:
    // On the loop thread; the handlers it calls act on `shell`.
    static std::expected<std::unique_ptr<TrayIcon>, std::string> create(Shell& shell);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    HWND window() const { return window_; }
    HMENU menu() const { return menu_; }
    // The callback message the icon sends its window.
    static constexpr UINT CALLBACK_MESSAGE = WM_APP + 2;

  private:
    explicit TrayIcon(Shell& shell) : shell_(shell) {}
    static LRESULT CALLBACK window_procedure(HWND, UINT, WPARAM, LPARAM);
    LRESULT handle_message(UINT message, WPARAM wparam, LPARAM lparam);
    std::expected<void, std::string> add();
    void show_menu(POINT at);

    Shell& shell_;
    HWND window_ = nullptr;
    HMENU menu_ = nullptr;
    HICON icon_ = nullptr;
    UINT taskbar_created_ = 0;
};

} // namespace tamsel::win32
