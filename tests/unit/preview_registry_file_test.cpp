// The simulated registry kept in a file between runs of the preview, and the preview's start-up
// from that file.
#include "preview/preview_shell.h"
#include "preview/registry_file.h"
#include "preview/registry_values.h"

#include "scheme_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

namespace tamsel::preview {
namespace {

namespace fs = std::filesystem;
using test::reg_dword;
using test::reg_expand_sz;
using test::reg_sz;

std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class RegistryFileTest : public test::SchemeTest {
  protected:
    fs::path file() const { return fs::path(root_) / "state" / "preview-registry.json"; }

    // The cursor key as the file holds it now, in the form that compares and prints.
    test::KeyDump cursor_key_in_file() const {
        const auto parsed = json::parse(read(file()));
        if (!parsed)
            return {{"(file not JSON)", {}}};
        const auto found = json::members_named(*parsed, sim::cursor_key_path);
        const auto key =
            found.size() == 1 ? registry_key_from_json(found.front()->value) : std::nullopt;
        if (!key)
            return {{"(no valid cursor key)", {}}};
        return *key ? test::dump(**key) : test::KeyDump{};
    }
};

TEST_F(RegistryFileTest, EveryValueReadsBackByteForByte) {
    const sim::KeyValues cursors{
        {"", reg_sz(u"Windows Default")},
        {"Arrow", reg_expand_sz(u"C:\\Users\\Zoë\\Tamsel Cursors\\arrow.ani")},
        {"IBeam", reg_expand_sz(u"")},
        {"Odd", {os::reg_sz, {0x41, 0x00, 0x42}}},            // odd byte count, no NUL
        {"Unpaired", {os::reg_sz, {0x00, 0xD8, 0x00, 0x00}}}, // a lone surrogate
        {"Short", {os::reg_dword, {1, 2}}},
        {"CursorBaseSize", reg_dword(4294967295u)},
        {"Multi", {7, {0x61, 0x00, 0x00, 0x00, 0x00, 0x00}}},
    };
    const sim::KeyValues approved{{"Tamsel Cursors", registry_binary({2, 0, 0, 0})}};
    {
        RegistryFile written(file());
        EXPECT_EQ(written.load(), false);
        sim::set_registry_key(sim::cursor_key_path, cursors);
        sim::set_registry_key(STARTUP_APPROVED_KEY_PATH, approved);
    }

    sim::reset();
    const auto loaded = RegistryFile(file()).load();
    ASSERT_TRUE(loaded.has_value()) << loaded.error();
    EXPECT_TRUE(*loaded);
    EXPECT_EQ(test::cursor_key_dump(), test::dump(cursors));
    EXPECT_EQ(test::dump(sim::registry_key(STARTUP_APPROVED_KEY_PATH).value()),
              test::dump(approved));
    EXPECT_EQ(sim::registry_key(RUN_KEY_PATH), std::nullopt); // absent stays absent

    // What a person reads in the file: the text where there is one.
    EXPECT_NE(read(file()).find(R"("text": "C:\\Users\\Zoë\\Tamsel Cursors\\arrow.ani")"),
              std::string::npos);
}

// What a killed process leaves is what the next run starts from: a change that returned must
// already be in the file, with no later save to count on.
TEST_F(RegistryFileTest, EveryChangeIsInTheFileWhenItsCallReturns) {
    RegistryFile kept(file());
    ASSERT_EQ(kept.load(), false);
    const auto key = os::create_key_for_writing(os::cursor_key_path);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(cursor_key_in_file(), test::KeyDump{}) << "a created key";

    const auto text = test::utf16le(u"C:\\mine.cur");
    const struct {
        const char* change;
        std::function<bool()> make;
    } changes[] = {
        {"a new value", [&] { return os::set_value(*key, "Arrow", os::reg_sz, text).has_value(); }},
        {"a replaced value",
         [&] { return os::set_value(*key, "arrow", os::reg_expand_sz, text).has_value(); }},
        {"another value", [&] { return os::set_value(*key, "Hand", os::reg_sz, {}).has_value(); }},
        {"a deleted value", [&] { return os::delete_value(*key, "ARROW").has_value(); }},
    };
    for (const auto& [change, make] : changes) {
        ASSERT_TRUE(make()) << change;
        EXPECT_EQ(cursor_key_in_file(), test::cursor_key_dump()) << change;
    }
    EXPECT_EQ(cursor_key_in_file(), test::dump({{"Hand", {os::reg_sz, {}}}}));
}

TEST_F(RegistryFileTest, ADamagedFileIsReportedAndKept) {
    sim::set_registry_key(sim::cursor_key_path, sim::KeyValues{{"Arrow", reg_sz(u"mine")}});
    const std::string damaged[] = {
        R"({"Control Panel\\Cursors": {"Arrow": {"type": "REG_SZ", "text": "x"}})",
        R"([])",
        R"({"Control Panel\\Cursors": {"Arrow": {"type": "REG_SZ"}}})",
        R"({"Control Panel\\Cursors": {"Arrow": {"type": "REG_DWORD", "text": "x"}}})",
        R"({"Control Panel\\Cursors": {"Arrow": {"type": "REG_BINARY", "hex": "0g"}}})",
        R"({"Control Panel\\Cursors": {"Arrow": {"type": "REG_SZ", "text": "a"}, "Arrow": {"type": "REG_SZ", "text": "b"}}})",
        R"({"Software\\Other": 5, "Control Panel\\Cursors": null})",
    };
    for (const std::string& text : damaged) {
        fs::create_directories(file().parent_path());
        std::ofstream(file(), std::ios::binary) << text;
        const auto loaded = RegistryFile(file()).load();
        ASSERT_FALSE(loaded.has_value()) << text;
        EXPECT_NE(loaded.error().find(file().string()), std::string::npos) << loaded.error();
        EXPECT_EQ(read(file()), text);
        EXPECT_EQ(test::cursor_key_dump(), test::dump({{"Arrow", reg_sz(u"mine")}})) << text;
    }
}

TEST_F(RegistryFileTest, ThePreviewStartsFromTheFileOrFromTheWindowsDefault) {
    PreviewOptions options;
    options.page_folder = root_;
    options.data_folder = data_folder;
    options.packs_folder = packs_folder;
    options.registry_file = file();

    {
        auto fresh = PreviewShell::start(options);
        ASSERT_TRUE(fresh.has_value()) << fresh.error();
        EXPECT_EQ(test::cursor_key_dump().at("Arrow"),
                  test::dump({{"Arrow", reg_expand_sz(u"%SystemRoot%\\cursors\\aero_arrow.cur")}})
                      .at("Arrow"));
        ASSERT_TRUE((*fresh)->start_with_windows().enable().has_value());
    }

    sim::reset();
    sim::set_registry_key(sim::cursor_key_path, sim::KeyValues{});
    {
        auto again = PreviewShell::start(options);
        ASSERT_TRUE(again.has_value()) << again.error();
        EXPECT_EQ(test::cursor_key_dump().size(), 20u);
        EXPECT_EQ((*again)->start_with_windows().is_enabled(), true);
    }

    std::ofstream(file(), std::ios::binary) << "{";
    const auto refused = PreviewShell::start(options);
    ASSERT_FALSE(refused.has_value());
    EXPECT_NE(refused.error().find("damaged"), std::string::npos) << refused.error();
    EXPECT_EQ(read(file()), "{");
}

} // namespace
} // namespace tamsel::preview
