#pragma once
// A test on the simulated Windows layer, which it finds clean and leaves clean.
#include "sim/sim.h"

#include <gtest/gtest.h>

namespace tamsel::test {

class SimTest : public testing::Test {
  protected:
    void SetUp() override { sim::reset(); }
    void TearDown() override { sim::reset(); }
};

} // namespace tamsel::test
