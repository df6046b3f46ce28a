// The system DPI, looked up at run time, at each scale in a child process of its own.
#include "display_scale.h"
#include "lib/os.h"
#include "win32/wide.h"

#include <gtest/gtest.h>
#include <windows.h>

namespace os = tamsel::os;

using tamsel::test::expected_dpi;
using tamsel::test::run_child;
using tamsel::test::set_log_pixels;

TEST(SystemDpi, DISABLED_MatchesTheExpectedValue) {
    EXPECT_EQ(os::system_dpi(), expected_dpi());
}

TEST(SystemDpi, FollowsTheUsersSetting) {
    for (const DWORD dpi : {144u, 120u}) {
        SCOPED_TRACE(dpi);
        set_log_pixels(dpi);
        EXPECT_EQ(run_child(L"SystemDpi.DISABLED_MatchesTheExpectedValue", std::to_wstring(dpi)),
                  0u);
    }
    set_log_pixels(std::nullopt);
    EXPECT_EQ(run_child(L"SystemDpi.DISABLED_MatchesTheExpectedValue", L"96"), 0u);
}
