// Loading settings.json at start-up and saving it after a change, on the simulated Windows layer.
#include "lib/app_state.h"
#include "lib/os_error.h"
#include "lib/settings.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

namespace tamsel::test {
namespace {

constexpr std::string_view saved_text =
    "{\n  \"pack\": \"midnight\",\n  \"size\": 64,\n  \"sparkles\": true,\n  \"trail\": false\n}";
const Settings saved{"midnight", 64, true, false, std::nullopt};

using SettingsStore = TempFolderTest;

TEST_F(SettingsStore, LoadsTheFileOrFallsBackToDefaultsLeavingItUntouched) {
    EXPECT_EQ(load_settings(data_folder()), Settings{}) << "no data folder";

    write(data_path("settings.json"), saved_text);
    EXPECT_EQ(load_settings(data_folder()), saved);

    sim::fail(sim::Op::ReadFile, sim::error_sharing_violation);
    EXPECT_EQ(load_settings(data_folder()), Settings{}) << "unreadable file";

    const std::string damaged = R"({"size": -1, "sparkles": true})";
    write(data_path("settings.json"), damaged);
    EXPECT_EQ(load_settings(data_folder()), Settings{});
    EXPECT_EQ(settings_file(), damaged);
}

TEST_F(SettingsStore, SaveCreatesTheFolderChainAndReplacesTheWholeFile) {
    auto state = make_state(saved);
    ASSERT_TRUE(save_settings(*state).has_value());
    EXPECT_EQ(settings_file(), saved_text);

    // A longer file with keys of its own is replaced, not overwritten in part.
    write(
        data_path("settings.json"),
        R"({"notice": "left over", "theme": "dark", "pack": "spooky", "size": 128, "trail": true})");
    state->settings.pack.reset();
    ASSERT_TRUE(save_settings(*state).has_value());
    EXPECT_EQ(
        settings_file(),
        "{\n  \"pack\": null,\n  \"size\": 64,\n  \"sparkles\": true,\n  \"trail\": false\n}");
}

TEST_F(SettingsStore, FailedSaveReturnsTheOsErrorAloneAndKeepsMemoryAheadOfTheFile) {
    struct Case {
        sim::Op op;
        std::uint32_t code;
    };
    for (Case c : {Case{sim::Op::CreateFolders, sim::error_access_denied},
                   Case{sim::Op::WriteFile, sim::error_disk_full}}) {
        SCOPED_TRACE(c.code);
        write(data_path("settings.json"), saved_text);
        auto state = make_state(saved);
        state->settings.trail = true;
        sim::fail(c.op, c.code);

        auto result = save_settings(*state);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), os_error_text(c.code));
        EXPECT_EQ(settings_file(), saved_text);
        EXPECT_TRUE(state->copy_settings().trail);
    }
    EXPECT_EQ(sim::calls(sim::Op::WriteFile), 1u) << "no write after the folder could not be made";
}

} // namespace
} // namespace tamsel::test
