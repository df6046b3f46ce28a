// The pack commands are wired to the catalogue, the apply and the restore; set_size re-applies.
#include "commands_fixture.h"

#include <gtest/gtest.h>

namespace tamsel::test {
namespace {

class PackCommands : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        sim::set_registry_key(sim::cursor_key_path, sim::KeyValues{}); // a user with no scheme
    }
};

TEST_F(PackCommands, ListPacksAnswersThePackListForm) {
    EXPECT_EQ(result_of("list_packs"), "[]");
    install_midnight();
    EXPECT_EQ(result_of("list_packs"), R"([{"id":"midnight","name":"Midnight"}])");
}

TEST_F(PackCommands, ApplyPackAnswersTheStoredRecordWithTheAppliesNotice) {
    install_midnight();
    EXPECT_EQ(result_of("apply_pack", R"({"id":"midnight","size":40})"),
              R"({"pack":"midnight","size":32,"sparkles":false,"trail":false})");

    sim::fail_always(sim::Op::SystemParametersInfo, sim::error_invalid_spi_value);
    EXPECT_EQ(result_of("apply_pack", R"({"id":"midnight","size":96})"),
              R"({"pack":"midnight","size":96,"sparkles":false,"trail":false,)"
              R"("notice":"Sign out and back in to see all changes."})");
    EXPECT_FALSE(state().copy_settings().notice.has_value()) << "the stored record has no notice";

    EXPECT_EQ(call("apply_pack", R"({"id":"Midnight","size":48})").rejection, "Unknown pack.");
}

TEST_F(PackCommands, SetSizeReappliesTheAppliedPackAndPassesItsErrorsOn) {
    install_midnight();
    result_of("apply_pack", R"({"id":"midnight","size":32})");
    const auto refreshes = sim::spi_calls().size();

    EXPECT_EQ(result_of("set_size", R"({"size":113})"),
              R"({"pack":"midnight","size":128,"sparkles":false,"trail":false})");
    EXPECT_GT(sim::spi_calls().size(), refreshes) << "the pack was applied again";
    EXPECT_EQ(load_settings(data_folder()).size, 128u);

    std::filesystem::remove_all(packs_path("midnight"));
    EXPECT_EQ(call("set_size", R"({"size":48})").rejection,
              "Pack midnight is missing. Reinstall Tamsel Cursors.");
    EXPECT_EQ(state().copy_settings().size, 128u);
    EXPECT_EQ(load_settings(data_folder()).size, 128u);
}

TEST_F(PackCommands, RestoreCursorsAnswersTheRecordWithThePackCleared) {
    state().settings.pack = "midnight";
    EXPECT_EQ(result_of("restore_cursors"),
              R"({"pack":null,"size":32,"sparkles":false,"trail":false})");
    EXPECT_EQ(load_settings(data_folder()), Settings{});
}

} // namespace
} // namespace tamsel::test
