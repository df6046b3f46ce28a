// The pointer, buttons and virtual screen as the real calls report them, under Wine on the
// 1920x1080 virtual display of the test session. The pointer is moved from inside the process
// (SetCursorPos, SendInput) so that the answers can be compared with a known position.
#include "lib/os.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace os = tamsel::os;
using tamsel::ScreenPoint;
using tamsel::VirtualScreen;

namespace {

TEST(OsPointer, VirtualScreenIsTheWholeDisplay) {
    EXPECT_EQ(os::virtual_screen(), (VirtualScreen{0, 0, 1920, 1080}));
}

TEST(OsPointer, PointerPositionFollowsTheSystemPointer) {
    for (const POINT target : {POINT{123, 456}, POINT{1919, 1079}, POINT{0, 0}}) {
        SCOPED_TRACE(testing::Message() << target.x << "," << target.y);
        ASSERT_TRUE(SetCursorPos(target.x, target.y));
        EXPECT_EQ(os::pointer_position(), (ScreenPoint{target.x, target.y}));
    }
}

void send_mouse(DWORD flags) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    ASSERT_EQ(SendInput(1, &input, sizeof input), 1u);
}

TEST(OsPointer, ButtonStatesCarryTheDownBit) {
    const struct {
        DWORD down, up;
        std::int16_t (*state)();
    } buttons[] = {
        {MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, os::left_button_state},
        {MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, os::right_button_state},
    };
    for (const auto& button : buttons) {
        SCOPED_TRACE(button.down);
        send_mouse(button.down);
        EXPECT_LT(button.state(), 0) << "held";
        send_mouse(button.up);
        EXPECT_GE(button.state(), 0) << "released";
    }
}

} // namespace
