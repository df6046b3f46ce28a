// The pointer, the mouse buttons and the virtual screen, as the effects sampler asks them every
// cycle: plain user32 calls, nothing kept between them.
#include "lib/os.h"

#include <windows.h>

namespace tamsel::os {

VirtualScreen virtual_screen() {
    return {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
            GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

std::optional<ScreenPoint> pointer_position() {
    POINT point;
    if (!GetCursorPos(&point)) {
        return std::nullopt;
    }
    return ScreenPoint{point.x, point.y};
}

std::int16_t left_button_state() {
    return GetAsyncKeyState(VK_LBUTTON);
}

std::int16_t right_button_state() {
    return GetAsyncKeyState(VK_RBUTTON);
}

} // namespace tamsel::os
