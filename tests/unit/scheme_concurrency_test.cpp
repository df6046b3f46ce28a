// Applies and restores from several threads at once, beside a reader of the effect switches the
// way the effects sampler reads them: run under the tsan preset, it shows the locks are enough.
#include "lib/apply.h"
#include "lib/restore.h"

#include "scheme_fixture.h"

#include <atomic>
#include <thread>

namespace tamsel {
namespace {

class SchemeConcurrencyTest : public test::SchemeTest {};

TEST_F(SchemeConcurrencyTest, RacingAppliesAndRestoresKeepTheSchemeWhole) {
    make_pack("midnight", "Midnight", test::full_scheme());
    make_pack("spooky", "Spooky", test::full_scheme());
    sim::set_registry_key(sim::cursor_key_path, test::mixed_user_scheme());
    const auto original = test::cursor_key_dump();
    state->settings.sparkles = true;

    std::atomic<bool> done = false;
    std::atomic<int> failures = 0;
    std::atomic<int> reads = 0;
    std::thread sampler([&] {
        while (!done) {
            std::lock_guard lock(state->settings_lock);
            if (!state->settings.sparkles || state->settings.trail) {
                ++failures; // nothing here changes the switches
            }
            ++reads;
        }
    });

    const auto worker = [&](std::string id, std::uint32_t size) {
        for (int i = 0; i < 6; ++i) {
            if (!apply_pack(*state, id, size)) {
                ++failures;
            }
            if (!restore_cursors(*state)) {
                ++failures;
            }
        }
    };
    std::vector<std::thread> workers;
    workers.emplace_back(worker, "midnight", 32);
    workers.emplace_back(worker, "spooky", 96);
    workers.emplace_back(worker, "midnight", 128);
    for (auto& t : workers) {
        t.join();
    }
    done = true;
    sampler.join();

    EXPECT_EQ(failures, 0);
    EXPECT_GT(reads, 0);
    // Every thread ended on a restore, so whatever the interleaving the user's scheme is back.
    EXPECT_EQ(test::cursor_key_dump(), original);
    EXPECT_FALSE(exists(backup_file()));
    EXPECT_EQ(state->copy_settings().pack, std::nullopt);
}

} // namespace
} // namespace tamsel
