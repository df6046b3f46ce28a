#include "lib/os_error.h"
#include "lib/refresh.h"

#include "sim/sim.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace tamsel {
namespace {

class RefreshTest : public tamsel::test::SimTest {};

TEST_F(RefreshTest, SetsTheSizeThenReloadsWithABroadcastOnly) {
    ASSERT_TRUE(refresh_cursors(48).has_value());
    const auto calls = sim::spi_calls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].action, 0x2029u);
    EXPECT_EQ(calls[0].ui_param, 0u);
    EXPECT_EQ(calls[0].pv_param, 48u); // the number itself, not an address
    EXPECT_EQ(calls[0].win_ini, 2u);
    EXPECT_EQ(calls[1].action, 0x57u);
    EXPECT_EQ(calls[1].ui_param, 0u);
    EXPECT_EQ(calls[1].pv_param, 0u);
    EXPECT_EQ(calls[1].win_ini, 2u);
}

TEST_F(RefreshTest, ReportsTheReloadFailureBeforeTheSizeFailure) {
    struct Case {
        const char* what;
        void (*inject)();
        std::string error;
    };
    const std::vector<Case> cases = {
        {"size refused", [] { sim::fail(sim::Op::SystemParametersInfo, 1439, 0); },
         "Windows did not take the new pointer size: " + hresult_error_text(1439)},
        {"reload refused", [] { sim::fail(sim::Op::SystemParametersInfo, 5, 1); },
         "Windows did not reload the cursors: " + hresult_error_text(5)},
        {"both refused", [] { sim::fail_always(sim::Op::SystemParametersInfo, 5); },
         "Windows did not reload the cursors: " + hresult_error_text(5)},
    };
    for (const auto& c : cases) {
        sim::reset();
        c.inject();
        const auto result = refresh_cursors(96);
        ASSERT_FALSE(result.has_value()) << c.what;
        EXPECT_EQ(result.error(), c.error) << c.what;
        EXPECT_EQ(sim::calls(sim::Op::SystemParametersInfo), 2u) << c.what; // reload asked anyway
    }
}

} // namespace
} // namespace tamsel
