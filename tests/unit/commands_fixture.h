#pragma once
// The command handler driven as the page drives it: a command name and an argument object as JSON
// text, the answer as compact JSON text or the rejection's text.
#include "lib/commands.h"
#include "logic/json.h"
#include "logic/scheme_names.h"
#include "recording_shell.h"
#include "settings_fixture.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsel::test {

struct Answer {
    bool handled = false;
    std::optional<std::string> result;    // compact JSON
    std::optional<std::string> rejection; // error text
};

class CommandTest : public TempFolderTest {
  protected:
    void SetUp() override {
        TempFolderTest::SetUp();
        shell_.state = make_state();
    }

    Answer call(std::string_view name, std::string_view args = "{}") {
        auto parsed = json::parse(args);
        EXPECT_TRUE(parsed.has_value()) << args;
        auto handled = handle_command(shell_, name, parsed.value_or(json::Value::null()));
        if (!handled)
            return {};
        if (!*handled)
            return {true, std::nullopt, handled->error()};
        return {true, json::write_compact(**handled), std::nullopt};
    }
    // The answer of a call that must succeed.
    std::string result_of(std::string_view name, std::string_view args = "{}") {
        Answer a = call(name, args);
        EXPECT_TRUE(a.handled && a.result)
            << name << " " << args << ": " << a.rejection.value_or("not handled");
        return a.result.value_or("");
    }

    AppState& state() { return *shell_.state; }

    // A pack whose seventeen roles all use one .cur file, so every size finds its file.
    void install_midnight() {
        std::string scheme = R"({"name": "Midnight", "scheme": {)";
        for (std::string_view role : CURSOR_ROLES)
            scheme += "\"" + std::string(role) + "\": \"all.cur\",";
        scheme.back() = '}';
        write(packs_path("midnight/scheme.json"), scheme + "}");
        write(packs_path("midnight/all.cur"), "cursor");
    }

    RecordingShell shell_;
};

} // namespace tamsel::test
