// The simulated pointer, buttons and virtual screen, and a failing GetCursorPos.
#include "lib/os.h"
#include "sim/sim.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

namespace os = tamsel::os;
namespace sim = tamsel::sim;
using tamsel::ScreenPoint;
using tamsel::VirtualScreen;

namespace {

class SimPointer : public tamsel::test::SimTest {};

} // namespace

TEST_F(SimPointer, AnswersWhatTheTestSetAndResetBringsTheDefaultsBack) {
    sim::set_virtual_screen({-1280, -200, 3200, 1280});
    sim::set_pointer({-5, 700});
    sim::set_buttons(static_cast<std::int16_t>(0x8001), 1);
    EXPECT_EQ(os::virtual_screen(), (VirtualScreen{-1280, -200, 3200, 1280}));
    EXPECT_EQ(os::pointer_position(), (ScreenPoint{-5, 700}));
    EXPECT_EQ(os::left_button_state(), static_cast<std::int16_t>(0x8001));
    EXPECT_EQ(os::right_button_state(), 1);

    sim::reset();
    EXPECT_EQ(os::virtual_screen(), (VirtualScreen{0, 0, 1920, 1080}));
    EXPECT_EQ(os::pointer_position(), (ScreenPoint{0, 0}));
    EXPECT_EQ(os::left_button_state(), 0);
    EXPECT_EQ(os::right_button_state(), 0);
}

TEST_F(SimPointer, AButtonQueryThatFailsAnswersUpAndIsCounted) {
    sim::set_buttons(INT16_MIN, INT16_MIN);
    sim::fail(sim::Op::RightButtonState, 5);
    EXPECT_EQ(os::right_button_state(), 0);
    EXPECT_EQ(os::right_button_state(), INT16_MIN);
    EXPECT_EQ(os::left_button_state(), INT16_MIN);
    sim::fail(sim::Op::LeftButtonState, 5);
    EXPECT_EQ(os::left_button_state(), 0);
    EXPECT_EQ(sim::calls(sim::Op::LeftButtonState), 2u);
    EXPECT_EQ(sim::calls(sim::Op::RightButtonState), 2u);
}

TEST_F(SimPointer, CursorPosFailsWhenToldAndIsCounted) {
    sim::set_pointer({40, 30});
    sim::fail(sim::Op::CursorPos, 5, 1);
    EXPECT_EQ(os::pointer_position(), (ScreenPoint{40, 30}));
    EXPECT_EQ(os::pointer_position(), std::nullopt);
    EXPECT_EQ(os::pointer_position(), (ScreenPoint{40, 30}));

    sim::fail_always(sim::Op::CursorPos, 5);
    EXPECT_EQ(os::pointer_position(), std::nullopt);
    EXPECT_EQ(os::pointer_position(), std::nullopt);
    EXPECT_EQ(sim::calls(sim::Op::CursorPos), 5u);
}
