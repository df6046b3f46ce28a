// The full-screen test against real windows of this process, under Wine on a virtual display.
// The steps share one test because each depends on which window is in front: as tests of their own
// they would run as processes side by side and take the front from each other.
#include "lib/foreground.h"
#include "lib/os.h"
#include "top_window.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string_view>

namespace tamsel {
namespace {

using test::primary_monitor;
using test::TopWindow;

TEST(ForegroundIsFullscreen, JudgesTheRealWindowInFront) {
    ASSERT_TRUE(test::nothing_in_front()) << "the display must start empty";
    EXPECT_FALSE(foreground_is_fullscreen()) << "nothing in front";

    const RECT monitor = primary_monitor();
    ASSERT_GT(monitor.right - monitor.left, 0);
    {
        const TopWindow ordinary(L"TamselOrdinaryWindow", WS_OVERLAPPEDWINDOW,
                                 {100, 100, 900, 700});
        ASSERT_TRUE(ordinary.bring_to_front());
        EXPECT_FALSE(foreground_is_fullscreen()) << "an ordinary window in front";
    }
    {
        const TopWindow borderless(L"TamselBorderlessWindow", WS_POPUP, monitor);
        ASSERT_TRUE(borderless.bring_to_front());
        const auto answers = os::foreground_answers();
        EXPECT_EQ(answers.foreground, reinterpret_cast<std::uintptr_t>(borderless.get()));
        EXPECT_EQ(answers.desktop, reinterpret_cast<std::uintptr_t>(GetDesktopWindow()));
        EXPECT_EQ(answers.class_name(), std::u16string_view(u"TamselBorderlessWindow"));
        const ScreenRect exact = {monitor.left, monitor.top, monitor.right, monitor.bottom};
        EXPECT_EQ(answers.window, exact);
        EXPECT_EQ(answers.monitor, exact);
        EXPECT_TRUE(foreground_is_fullscreen()) << "a borderless window of the monitor's size";
    }
    {
        // The class name is really read: the same window under the desktop background's class.
        const TopWindow background(L"WorkerW", WS_POPUP, monitor);
        ASSERT_TRUE(background.bring_to_front());
        EXPECT_FALSE(foreground_is_fullscreen()) << "a WorkerW window of the monitor's size";
    }
}

} // namespace
} // namespace tamsel
