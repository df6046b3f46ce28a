// The effects sampler on its own thread while the page's commands switch the effects and apply
// and restore packs on another. Run under ThreadSanitizer too (tsan preset).
#include "commands_fixture.h"
#include "lib/effects_sampler.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

namespace tamsel::test {
namespace {

using namespace std::chrono_literals;

class EffectsSamplerThread : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        sim::set_registry_key(sim::cursor_key_path, sim::KeyValues{});
        install_midnight();
    }

    // Whether `done` came true within a few seconds of the sampler's cycles.
    static bool eventually(const std::function<bool()>& done) {
        for (auto waited = 0ms; waited < 5s; waited += 5ms) {
            if (done())
                return true;
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }
};

TEST_F(EffectsSamplerThread, RunsBesideCommandsThatSwitchTheEffectsAndApplyPacks) {
    std::jthread sampler = start_effects_sampler(shell_, shell_.state);
    for (int i = 0; i < 60; ++i) {
        const std::string on = i % 2 == 0 ? "true" : "false";
        result_of("set_effects", R"({"sparkles":)" + on + R"(,"trail":true})");
        if (i % 10 == 0)
            result_of("apply_pack",
                      R"({"id":"midnight","size":)" + std::to_string(32 + 16 * (i / 10 % 3)) + "}");
        if (i % 10 == 5)
            result_of("restore_cursors");
        sim::set_pointer({i, 2 * i});
        sim::set_buttons(i % 3 == 0 ? INT16_MIN : 0, 0);
        std::this_thread::sleep_for(2ms);
    }

    // The trail is on: the pointer's next move reaches the overlay.
    sim::set_pointer({-1, -1});
    EXPECT_TRUE(eventually([&] {
        const auto sent = shell_.emitted();
        return !sent.empty() && sent.back().payload == R"({"kind":"move","x":-1,"y":-1})";
    }));
    result_of("set_effects", R"({"sparkles":false,"trail":false})");
    EXPECT_TRUE(eventually([&] { return shell_.window_calls("fx").back() == "hide"; }));
    for (const EmittedEvent& event : shell_.emitted())
        EXPECT_EQ(event.label, "fx");
}

} // namespace
} // namespace tamsel::test
