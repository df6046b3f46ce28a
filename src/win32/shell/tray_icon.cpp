#include "win32/shell/tray_icon.h"

#include "lib/window_handlers.h"
#include "win32/failure.h"
#include "win32/shell/window_object.h"
#include "win32/wide.h"

#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>

namespace tamsel::win32 {

namespace {

constexpr const wchar_t* TRAY_WINDOW_CLASS = L"rid.adozidevurorez.adavava.tray";
constexpr UINT ICON_ID = 1;
// Menu commands are the items' places in the menu, from 1.
constexpr UINT FIRST_COMMAND = 1;

// The icon's mouse events that are clicks, as the handlers know them.
struct Click {
    UINT event;
    MouseButton button;
    ButtonState state;
};
constexpr Click CLICKS[] = {
    {WM_LBUTTONDOWN, MouseButton::left, ButtonState::down},
    {WM_LBUTTONUP, MouseButton::left, ButtonState::up},
    {WM_RBUTTONDOWN, MouseButton::right, ButtonState::down},
    {WM_RBUTTONUP, MouseButton::right, ButtonState::up},
    {WM_MBUTTONDOWN, MouseButton::middle, ButtonState::down},
    {WM_MBUTTONUP, MouseButton::middle, ButtonState::up},
};

NOTIFYICONDATAW icon_data(HWND window) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof data;
    data.hWnd = window;
    data.uID = ICON_ID;
    return data;
}

} // namespace

std::expected<std::unique_ptr<TrayIcon>, std::string> TrayIcon::create(Shell& shell) {
    std::unique_ptr<TrayIcon> tray(new TrayIcon(shell));
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = window_procedure;
    window_class.hInstance = instance;
    window_class.lpszClassName = TRAY_WINDOW_CLASS;
    if (!RegisterClassExW(&window_class) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
        return std::unexpected("the tray window class could not be registered: " +
                               last_failure().error());
    tray->window_ = CreateWindowExW(WS_EX_TOOLWINDOW, TRAY_WINDOW_CLASS, L"", WS_POPUP, 0, 0, 0, 0,
                                    nullptr, nullptr, instance, tray.get());
    if (tray->window_ == nullptr)
        return std::unexpected("the tray window could not be created: " + last_failure().error());

    tray->menu_ = CreatePopupMenu();
    if (tray->menu_ == nullptr)
        return std::unexpected("the tray menu could not be created: " + last_failure().error());
    UINT command = FIRST_COMMAND;
    for (const TrayMenuItem& item : TRAY_MENU) {
        const bool separator = item.id.empty();
        const std::wstring text = widen(item.text);
        if (!AppendMenuW(tray->menu_, separator ? MF_SEPARATOR : MF_STRING, command++,
                         separator ? nullptr : text.c_str()))
            return std::unexpected("the tray menu could not be made: " + last_failure().error());
    }

    // The small icon at the size the notification area asks for at the display's scale; without
    // it the icon is made without a picture.
    const UINT dpi = GetDpiForSystem();
    tray->icon_ = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                GetSystemMetricsForDpi(SM_CXSMICON, dpi),
                                                GetSystemMetricsForDpi(SM_CYSMICON, dpi), 0));
    tray->taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
    if (auto added = tray->add(); !added)
        return std::unexpected(added.error());
    return tray;
}

TrayIcon::~TrayIcon() {
    if (window_ != nullptr) {
        NOTIFYICONDATAW data = icon_data(window_);
        Shell_NotifyIconW(NIM_DELETE, &data);
        SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
        DestroyWindow(window_);
    }
    if (menu_ != nullptr)
        DestroyMenu(menu_);
    if (icon_ != nullptr)
        DestroyIcon(icon_);
}

std::expected<void, std::string> TrayIcon::add() {
    NOTIFYICONDATAW data = icon_data(window_);
    data.uFlags = NIF_MESSAGE | NIF_TIP | NIF_SHOWTIP | (icon_ != nullptr ? NIF_ICON : 0);
    data.uCallbackMessage = CALLBACK_MESSAGE;
    data.hIcon = icon_;
    const std::wstring tip = widen(TRAY_TOOLTIP);
    std::copy_n(tip.c_str(), tip.size() + 1, data.szTip);
    if (!Shell_NotifyIconW(NIM_ADD, &data))
        return std::unexpected(std::string("the tray icon could not be added"));
    // Version 4: the callback carries the event in the low word and the point in wParam.
    data.uVersion = NOTIFYICON_VERSION_4;
    Shell_NotifyIconW(NIM_SETVERSION, &data);
    return {};
}

void TrayIcon::show_menu(POINT at) {
    // The menu closes when the user clicks elsewhere only while its owner is in front.
    SetForegroundWindow(window_);
    const UINT command = static_cast<UINT>(TrackPopupMenuEx(
        menu_, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, at.x, at.y, window_, nullptr));
    PostMessageW(window_, WM_NULL, 0, 0);
    if (command >= FIRST_COMMAND && command < FIRST_COMMAND + TRAY_MENU.size())
        on_tray_menu_item(shell_, TRAY_MENU[command - FIRST_COMMAND].id);
}

LRESULT CALLBACK TrayIcon::window_procedure(HWND window, UINT message, WPARAM wparam,
                                            LPARAM lparam) {
    if (auto* self = window_owner<TrayIcon>(window, message, lparam)) {
        self->window_ = window;
        return self->handle_message(message, wparam, lparam);
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

LRESULT TrayIcon::handle_message(UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == taskbar_created_ && taskbar_created_ != 0) {
        (void)add(); // Explorer came back without our icon
        return 0;
    }
    if (message != CALLBACK_MESSAGE)
        return DefWindowProcW(window_, message, wparam, lparam);
    const UINT event = LOWORD(lparam);
    if (event == WM_CONTEXTMENU) { // the right button's menu, once per click
        show_menu({GET_X_LPARAM(wparam), GET_Y_LPARAM(wparam)});
        return 0;
    }
    for (const auto& click : CLICKS) {
        if (click.event == event)
            on_tray_click(shell_, click.button, click.state);
    }
    return 0;
}

} // namespace tamsel::win32
