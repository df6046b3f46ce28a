// The start-with-Windows facility on the simulated registry: the values it writes, how it reads
// the user's own switch in the Windows start-up settings, and the errors it passes on.
#include "lib/start_with_windows.h"
#include "logic/registry_text.h"
#include "sim/sim.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace tamsel::test {
namespace {

constexpr std::uint32_t REG_BINARY = 3;
const std::string EXE =
    "C:\\Users\\Zoë\\AppData\\Local\\Programs\\Tamsel Cursors\\tamsel-cursors.exe";

std::optional<os::RegistryData> entry(const char* key_path) {
    const auto key = sim::registry_key(key_path);
    if (!key)
        return std::nullopt;
    const auto found = key->find(START_ENTRY_NAME);
    return found == key->end() ? std::nullopt : std::optional(found->second);
}

os::RegistryData approval(std::vector<std::uint8_t> bytes, std::uint32_t type = REG_BINARY) {
    return {type, std::move(bytes)};
}

class StartWithWindowsRegistry : public SimTest {
  protected:
    RegistryStartWithWindows facility_{EXE};
};

TEST_F(StartWithWindowsRegistry, EnableWritesTheQuotedCommandAndAnApproval) {
    ASSERT_TRUE(facility_.enable());
    const auto run = entry(RUN_KEY_PATH);
    ASSERT_TRUE(run);
    EXPECT_EQ(run->type, os::reg_sz);
    EXPECT_EQ(run->bytes, encode_registry_text("\"" + EXE + "\" --minimized"));
    EXPECT_EQ(entry(STARTUP_APPROVED_KEY_PATH), approval({2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(facility_.is_enabled(), true);
    EXPECT_EQ(sim::open_key_handles(), 0);
}

// The approval as the Windows start-up settings leave it decides, for an entry that exists.
TEST_F(StartWithWindowsRegistry, ReadsTheUsersSwitchFromTheApproval) {
    const struct {
        const char* what;
        std::optional<os::RegistryData> approval;
        bool enabled;
    } cases[] = {
        {"switched off by the user", approval({3, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x1B, 0xD2, 0x01}),
         false},
        {"switched on again by the user",
         approval({6, 0, 0, 0, 0, 0, 0, 0, 0xA0, 0x1B, 0xD2, 0x01}), true},
        {"switched off again", approval({7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), false},
        {"no approval recorded", std::nullopt, true},
        {"an empty approval", approval({}), true},
        {"an approval of another type", approval({3, 0, 0, 0}, os::reg_dword), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::reset();
        ASSERT_TRUE(facility_.enable());
        sim::KeyValues approved;
        if (c.approval)
            approved.emplace(START_ENTRY_NAME, *c.approval);
        sim::set_registry_key(STARTUP_APPROVED_KEY_PATH, approved);
        EXPECT_EQ(facility_.is_enabled(), c.enabled);
        // Enabling approves it again.
        ASSERT_TRUE(facility_.enable());
        EXPECT_EQ(facility_.is_enabled(), true);
    }
}

TEST_F(StartWithWindowsRegistry, WithoutARunEntryItIsOffWhateverTheApprovalSays) {
    EXPECT_EQ(facility_.is_enabled(), false);
    sim::set_registry_key(RUN_KEY_PATH,
                          sim::KeyValues{{"Other Program", approval({}, os::reg_sz)}});
    sim::set_registry_key(STARTUP_APPROVED_KEY_PATH,
                          sim::KeyValues{{START_ENTRY_NAME, approval({2})}});
    EXPECT_EQ(facility_.is_enabled(), false);
}

TEST_F(StartWithWindowsRegistry, DisableRemovesBothValuesAndLeavesOthersAlone) {
    const sim::KeyValues others{{"Other Program", approval({0x61, 0, 0, 0}, os::reg_sz)}};
    sim::set_registry_key(RUN_KEY_PATH, others);
    ASSERT_TRUE(facility_.enable());
    ASSERT_TRUE(facility_.disable());
    EXPECT_EQ(sim::registry_key(RUN_KEY_PATH), others);
    EXPECT_EQ(entry(STARTUP_APPROVED_KEY_PATH), std::nullopt);
    EXPECT_EQ(facility_.is_enabled(), false);

    // Nothing to remove, not even the keys: done, and no key is made for it.
    sim::reset();
    ASSERT_TRUE(facility_.disable());
    EXPECT_EQ(sim::registry_key(RUN_KEY_PATH), std::nullopt);
    EXPECT_EQ(sim::registry_key(STARTUP_APPROVED_KEY_PATH), std::nullopt);
}

TEST_F(StartWithWindowsRegistry, PassesTheRegistrysErrorsOnAsText) {
    const std::string denied = "Access is denied. (os error 5)";
    sim::fail(sim::Op::CreateKeyForWriting, sim::error_access_denied);
    EXPECT_EQ(facility_.enable(), std::unexpected(denied));
    EXPECT_EQ(sim::registry_key(RUN_KEY_PATH), std::nullopt);

    sim::fail(sim::Op::SetValue, sim::error_access_denied, 1); // the approval
    EXPECT_EQ(facility_.enable(), std::unexpected(denied));

    ASSERT_TRUE(facility_.enable());
    sim::fail(sim::Op::OpenKeyForReading, sim::error_access_denied);
    EXPECT_EQ(facility_.is_enabled(), std::unexpected(denied));
    sim::fail(sim::Op::DeleteValue, sim::error_access_denied);
    EXPECT_EQ(facility_.disable(), std::unexpected(denied));
    EXPECT_TRUE(entry(STARTUP_APPROVED_KEY_PATH))
        << "the approval stays while its entry could not go";
}

} // namespace
} // namespace tamsel::test
