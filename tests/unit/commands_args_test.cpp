// What the command handler refuses before any operation runs: unknown names and bad arguments.
#include "commands_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace tamsel::test {
namespace {

class CommandRefusals : public CommandTest {
  protected:
    void SetUp() override {
        CommandTest::SetUp();
        state().settings = {"midnight", 48, false, true, std::nullopt};
    }

    // Nothing ran: the record, the disk, the cursor key and the facilities are as before.
    void expect_nothing_changed() {
        EXPECT_EQ(state().copy_settings(), (Settings{"midnight", 48, false, true, std::nullopt}));
        EXPECT_TRUE(std::filesystem::is_empty(root_));
        EXPECT_FALSE(sim::registry_key(sim::cursor_key_path).has_value());
        EXPECT_TRUE(shell_.autostart_calls().empty());
        EXPECT_TRUE(shell_.opened().empty());
    }
};

// The decoder's own description of a value it refuses.
std::string u32_refusal(std::string_view value) {
    return json::as_u32(*json::parse(value)).error().description;
}
std::string bool_refusal(std::string_view value) {
    return json::as_bool(*json::parse(value)).error().description;
}
std::string text_refusal(std::string_view value) {
    return json::as_string(*json::parse(value)).error().description;
}

TEST_F(CommandRefusals, BadArgumentsNameTheFirstBadKeyAndTheCommand) {
    struct Case {
        const char* command;
        const char* args;
        std::string expected;
    };
    const Case cases[] = {
        {"set_size", R"({"size":-1})",
         "invalid args `size` for command `set_size`: " + u32_refusal("-1")},
        {"set_size", R"({"size":32.5})",
         "invalid args `size` for command `set_size`: " + u32_refusal("32.5")},
        {"set_size", R"({"size":4294967296})",
         "invalid args `size` for command `set_size`: " + u32_refusal("4294967296")},
        {"set_size", R"({"size":"48"})",
         "invalid args `size` for command `set_size`: " + u32_refusal(R"("48")")},
        {"set_size", R"({"size":1e2})",
         "invalid args `size` for command `set_size`: " + u32_refusal("1e2")},
        {"set_size", R"({"size":null})",
         "invalid args `size` for command `set_size`: missing required key size"},
        {"set_size", R"({"Size":48})",
         "invalid args `size` for command `set_size`: missing required key size"},
        {"set_size", "[48]",
         "invalid args `size` for command `set_size`: missing required key size"},
        {"set_size", "null",
         "invalid args `size` for command `set_size`: missing required key size"},
        {"apply_pack", R"({"size":48})",
         "invalid args `id` for command `apply_pack`: missing required key id"},
        {"apply_pack", R"({"id":"midnight"})",
         "invalid args `size` for command `apply_pack`: missing required key size"},
        {"apply_pack", R"({"size":"big","id":7})",
         "invalid args `id` for command `apply_pack`: " + text_refusal("7")},
        {"set_effects", R"({"sparkles":true})",
         "invalid args `trail` for command `set_effects`: missing required key trail"},
        {"set_effects", R"({"trail":1})",
         "invalid args `sparkles` for command `set_effects`: missing required key sparkles"},
        {"set_effects", R"({"sparkles":"true","trail":true})",
         "invalid args `sparkles` for command `set_effects`: " + bool_refusal(R"("true")")},
        {"set_autostart", R"({"enabled":0})",
         "invalid args `enabled` for command `set_autostart`: " + bool_refusal("0")},
        {"set_autostart", "{}",
         "invalid args `enabled` for command `set_autostart`: missing required key enabled"},
        {"open_link", R"({"which":null})",
         "invalid args `which` for command `open_link`: missing required key which"},
        {"open_link", R"({"which":["support"]})",
         "invalid args `which` for command `open_link`: " + text_refusal(R"(["support"])")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " " + c.args);
        Answer a = call(c.command, c.args);
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.rejection, c.expected);
        expect_nothing_changed();
    }
}

TEST_F(CommandRefusals, NamesOutsideTheTableAreNotHandled) {
    for (const char* name : {"", "Get_settings", "get_settings ", "list-packs", "setSize", "quit",
                             "restore_cursors\n"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(call(name, R"({"size":64,"sparkles":true,"trail":true})").handled);
        expect_nothing_changed();
    }
}

TEST_F(CommandRefusals, StateCommandsBeforeSetupRejectButFacilitiesWork) {
    auto registered = std::move(shell_.state);
    for (const char* name : {"list_packs", "get_settings", "restore_cursors"}) {
        Answer a = call(name);
        EXPECT_TRUE(a.handled && a.rejection && !a.rejection->empty()) << name;
    }
    EXPECT_TRUE(call("set_size", R"({"size":64})").rejection);
    EXPECT_EQ(result_of("get_autostart"), "false");
    shell_.state = std::move(registered);
}

} // namespace
} // namespace tamsel::test
