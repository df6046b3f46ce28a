// The main window at the display's scale: at 144 DPI its client area and its smallest size are
// half as large again in physical pixels, as far as the screen allows, and the overlay reports a
// scale of 1.5.
#include "display_scale.h"
#include "win32/shell/native_window.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace tamsel::win32 {
namespace {

TEST(ShellWindowsDpi, DISABLED_SizedForTheExpectedScale) {
    SetProcessDpiAwarenessContext(DPI_AWARENESS_CONTEXT_PER_MONITOR_AWARE_V2);
    const unsigned long dpi = test::expected_dpi();
    auto dispatcher = Dispatcher::create();
    ASSERT_TRUE(dispatcher) << dispatcher.error();
    auto main = NativeWindow::create(MAIN_WINDOW, **dispatcher, {});
    auto overlay = NativeWindow::create(OVERLAY_WINDOW, **dispatcher, {});
    ASSERT_TRUE(main && overlay);
    const HWND window = (*main)->handle();
    ASSERT_EQ(GetDpiForWindow(window), dpi);

    // 980 x 720 logical pixels of client area; the 1080 rows of the test display leave less than
    // that at 144 DPI once the frame is added, and the window then fills the work area's height.
    RECT client, outer, work;
    GetClientRect(window, &client);
    GetWindowRect(window, &outer);
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    const int frame_height = (outer.bottom - outer.top) - client.bottom;
    EXPECT_EQ(client.right, MulDiv(980, static_cast<int>(dpi), 96));
    EXPECT_EQ(client.bottom, std::min(MulDiv(720, static_cast<int>(dpi), 96),
                                      static_cast<int>(work.bottom - work.top) - frame_height));
    EXPECT_LE(outer.bottom - outer.top, work.bottom - work.top);
    MINMAXINFO limits{};
    SendMessageW(window, WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&limits));
    RECT least{0, 0, MulDiv(760, static_cast<int>(dpi), 96),
               MulDiv(560, static_cast<int>(dpi), 96)};
    AdjustWindowRectExForDpi(&least, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)),
                             dpi);
    EXPECT_EQ(limits.ptMinTrackSize.x, least.right - least.left);
    EXPECT_EQ(limits.ptMinTrackSize.y, least.bottom - least.top);
    EXPECT_EQ((*overlay)->scale_factor(), static_cast<double>(dpi) / 96);
}

TEST(ShellWindowsDpi, FollowTheDisplaysScale) {
    for (const DWORD dpi : {144u, 96u}) {
        SCOPED_TRACE(dpi);
        test::set_log_pixels(dpi);
        EXPECT_EQ(test::run_child(L"ShellWindowsDpi.DISABLED_SizedForTheExpectedScale",
                                  std::to_wstring(dpi)),
                  0u);
    }
    test::set_log_pixels(std::nullopt);
}

} // namespace
} // namespace tamsel::win32
