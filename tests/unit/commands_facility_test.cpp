// The start-with-Windows switch and the outside links, against the recording shell.
#include "commands_fixture.h"
#include "lib/links.h"

#include <gtest/gtest.h>

namespace tamsel::test {
namespace {

using FacilityCommands = CommandTest;

TEST_F(FacilityCommands, GetAutostartReadsWindowsAndCountsAFailedQueryAsOff) {
    shell_.set_autostart_entry(true);
    EXPECT_EQ(result_of("get_autostart"), "true");
    shell_.fail_is_enabled("The system cannot find the file specified. (os error 2)");
    EXPECT_EQ(result_of("get_autostart"), "false");
    shell_.fail_is_enabled(std::nullopt);
    shell_.set_autostart_entry(false);
    EXPECT_EQ(result_of("get_autostart"), "false");
}

TEST_F(FacilityCommands, SetAutostartChangesTheEntryAndAnswersWhatWindowsThenHolds) {
    const std::string denied = "Access is denied. (os error 5)";
    struct Case {
        const char* what;
        bool entry_before;
        const char* args;
        std::optional<std::string> enable_error, disable_error, query_error;
        Answer expected;
        bool entry_after;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"enable",
         false,
         R"({"enabled":true})",
         {},
         {},
         {},
         {true, "true", {}},
         true,
         {"enable", "is_enabled"}},
        {"disable",
         true,
         R"({"enabled":false})",
         {},
         {},
         {},
         {true, "false", {}},
         false,
         {"disable", "is_enabled"}},
        {"disable without entry",
         false,
         R"({"enabled":false})",
         {},
         {},
         {},
         {true, "false", {}},
         false,
         {"disable", "is_enabled"}},
        {"enable refused",
         false,
         R"({"enabled":true})",
         denied,
         {},
         {},
         {true, {}, denied},
         false,
         {"enable"}},
        {"disable refused",
         true,
         R"({"enabled":false})",
         {},
         denied,
         {},
         {true, {}, denied},
         true,
         {"disable"}},
        {"read back fails",
         false,
         R"({"enabled":true})",
         {},
         {},
         denied,
         {true, "false", {}},
         true,
         {"enable", "is_enabled"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingShell shell;
        shell.set_autostart_entry(c.entry_before);
        shell.fail_enable(c.enable_error);
        shell.fail_disable(c.disable_error);
        shell.fail_is_enabled(c.query_error);

        auto handled = handle_command(shell, "set_autostart", *json::parse(c.args));
        ASSERT_TRUE(handled.has_value());
        if (c.expected.result) {
            ASSERT_TRUE(handled->has_value()) << handled->error();
            EXPECT_EQ(json::write_compact(**handled), *c.expected.result);
        } else {
            ASSERT_FALSE(handled->has_value());
            EXPECT_EQ(handled->error(), *c.expected.rejection);
        }
        EXPECT_EQ(shell.autostart_entry(), c.entry_after);
        EXPECT_EQ(shell.autostart_calls(), c.calls);
    }
}

TEST_F(FacilityCommands, OpenLinkMatchesTheKindExactlyAndFallsBackToTheProductPage) {
    const std::string support =
        "mailto:" + std::string(support_email) + "?subject=Tamsel%20Cursors";
    const std::string receipt = "https://" + std::string(maker_web_host) + "/purchase-terms";
    const std::string product =
        "https://" + std::string(maker_web_host) + "/products/tamsel-cursors";
    struct Case {
        const char* which;
        const std::string& address;
    };
    for (Case c :
         {Case{R"("support")", support}, Case{R"("receipt")", receipt},
          Case{R"("Support")", product}, Case{R"("support ")", product},
          Case{R"("RECEIPT")", product}, Case{R"("")", product}, Case{R"("product")", product}}) {
        SCOPED_TRACE(c.which);
        RecordingShell shell;
        auto handled = handle_command(shell, "open_link",
                                      *json::parse(std::string(R"({"which":)") + c.which + "}"));
        ASSERT_TRUE(handled && handled->has_value());
        EXPECT_EQ((*handled)->kind, json::Kind::Null);
        EXPECT_EQ(shell.opened(), std::vector<std::string>{c.address});
    }
    EXPECT_FALSE(maker_web_host.empty());
    EXPECT_NE(support_email.find('@'), std::string_view::npos);
}

TEST_F(FacilityCommands, OpenLinkRejectsWithTheOpenersDescription) {
    shell_.fail_open("No application is associated with the specified file (os error 1155)");
    EXPECT_EQ(call("open_link", R"({"which":"receipt"})").rejection,
              "No application is associated with the specified file (os error 1155)");
}

} // namespace
} // namespace tamsel::test
