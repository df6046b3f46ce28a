#pragma once
// The object behind one of the program's windows: handed to CreateWindowExW as its last argument,
// kept in the window from WM_NCCREATE on, and found there for every later message.
#include <windows.h>

namespace tamsel::win32 {

// Null for messages before WM_NCCREATE and after the object let go of the window.
template <class Owner> Owner* window_owner(HWND window, UINT message, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* owner =
            static_cast<Owner*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        return owner;
    }
    return reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

} // namespace tamsel::win32
