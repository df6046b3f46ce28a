// The effects sampler copies the switches on its own thread while commands change and save them.
// Run under ThreadSanitizer too (tsan preset).
#include "lib/settings_commands.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace tamsel::test {
namespace {

using SettingsConcurrency = TempFolderTest;

TEST_F(SettingsConcurrency, SamplerNeverSeesHalfAnEffectsChange) {
    auto state = make_state();
    std::atomic<bool> done = false;
    unsigned torn = 0;
    std::thread sampler([&] {
        while (!done) {
            Settings copy = state->copy_settings();
            torn += copy.sparkles != copy.trail;
        }
    });
    for (int i = 0; i < 100; ++i) {
        bool on = i % 2 == 0;
        EXPECT_TRUE(set_effects(*state, on, on).has_value());
    }
    done = true;
    sampler.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(load_settings(data_folder()), state->copy_settings());
}

} // namespace
} // namespace tamsel::test
