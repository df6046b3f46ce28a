// The settings commands through the command handler: get_settings, set_size, set_effects.
#include "commands_fixture.h"
#include "lib/os_error.h"

#include <gtest/gtest.h>

namespace tamsel::test {
namespace {

using SettingsCommands = CommandTest;

TEST_F(SettingsCommands, GetSettingsWithoutAFileAnswersTheDefaultsWithoutNotice) {
    EXPECT_EQ(result_of("get_settings"),
              R"({"pack":null,"size":32,"sparkles":false,"trail":false})");
}

TEST_F(SettingsCommands, SetSizeWithoutPackStoresAndSavesTheNearestStep) {
    struct Case {
        const char* size;
        std::uint32_t stored;
    };
    for (Case c : {Case{"40", 32}, Case{"113", 128}, Case{"0", 32}, Case{"56", 48}, Case{"81", 96},
                   Case{"4294967295", 128}}) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(result_of("set_size", std::string(R"({"size":)") + c.size + "}"),
                  R"({"pack":null,"size":)" + std::to_string(c.stored) +
                      R"(,"sparkles":false,"trail":false})");
        EXPECT_EQ(state().copy_settings().size, c.stored);
        EXPECT_EQ(load_settings(data_folder()).size, c.stored);
    }
}

TEST_F(SettingsCommands, SetEffectsStoresBothSwitchesAndSaves) {
    EXPECT_EQ(result_of("set_effects", R"({"sparkles":true,"trail":false})"),
              R"({"pack":null,"size":32,"sparkles":true,"trail":false})");
    EXPECT_EQ(result_of("set_effects", R"({"trail":true,"sparkles":false,"other":1})"),
              R"({"pack":null,"size":32,"sparkles":false,"trail":true})");
    EXPECT_EQ(
        settings_file(),
        "{\n  \"pack\": null,\n  \"size\": 32,\n  \"sparkles\": false,\n  \"trail\": true\n}");
}

TEST_F(SettingsCommands, FailedSaveRejectsWithTheOsErrorButKeepsTheChangeInMemory) {
    sim::fail_always(sim::Op::CreateFolders, sim::error_access_denied);
    Answer effects = call("set_effects", R"({"sparkles":true,"trail":false})");
    EXPECT_EQ(effects.rejection, os_error_text(sim::error_access_denied));
    EXPECT_TRUE(state().copy_settings().sparkles) << "the sampler must still see the switch";

    Answer size = call("set_size", R"({"size":96})");
    EXPECT_EQ(size.rejection, os_error_text(sim::error_access_denied));
    EXPECT_EQ(state().copy_settings().size, 96u);
    EXPECT_FALSE(settings_file().has_value());
}

} // namespace
} // namespace tamsel::test
