#include "lib/backup.h"
#include "lib/os_error.h"
#include "lib/restore.h"
#include "lib/settings.h"
#include "logic/utf.h"

#include "scheme_fixture.h"

#include <functional>

namespace tamsel {
namespace {

using test::reg_dword;
using test::reg_expand_sz;
using test::reg_sz;

// The key as a pack left it: the twenty values point at copies, beside a value of the user's.
sim::KeyValues pack_key() {
    sim::KeyValues key;
    for (std::string_view name : SCHEME_VALUE_NAMES) {
        key[std::string(name)] = reg_expand_sz(u"C:\\data\\packs\\midnight\\x.ani");
    }
    key["CursorBaseSize"] = reg_dword(96);
    key["ContactVisualization"] = reg_dword(1);
    return key;
}

class RestoreTest : public test::SchemeTest {
  protected:
    void SetUp() override {
        SchemeTest::SetUp();
        sim::set_registry_key(sim::cursor_key_path, pack_key());
        state->settings.pack = "midnight";
        put_file(copy_folder("midnight"), "arrow-32.ani", "a");
    }
    void put_backup(const ValueMap& values) {
        put_file(data_folder, "backup.json", render_backup(Backup{values}));
    }
    // What the key must hold after writing `values` back over pack_key().
    static test::KeyDump restored(const sim::KeyValues& values) {
        sim::KeyValues key = values;
        key["ContactVisualization"] = reg_dword(1);
        return test::dump(key);
    }
};

TEST_F(RestoreTest, WritesTheSavedSchemeBackAndCleansUp) {
    put_backup({{"Arrow", RegVal::expand_sz("%SystemRoot%\\cursors\\aero_arrow.cur")},
                {"", RegVal::sz("Windows Default")},
                {"Scheme Source", RegVal::dword(2)},
                {"CursorBaseSize", RegVal::dword(48)},
                {"Not A Scheme Value", RegVal::sz("never written")}});
    const auto outcome = restore_own_cursors(data_folder);
    ASSERT_TRUE(outcome.has_value()) << outcome.error();
    EXPECT_EQ(outcome->kind, RestoreOutcome::Kind::Restored);
    EXPECT_EQ(outcome->notice, std::nullopt);
    EXPECT_EQ(test::cursor_key_dump(),
              restored({{"Arrow", reg_expand_sz(u"%SystemRoot%\\cursors\\aero_arrow.cur")},
                        {"", reg_sz(u"Windows Default")},
                        {"Scheme Source", reg_dword(2)},
                        {"CursorBaseSize", reg_dword(48)}}));
    EXPECT_EQ(sim::calls(sim::Op::SetValue) + sim::calls(sim::Op::DeleteValue), 20u);
    EXPECT_FALSE(exists(backup_file()));
    EXPECT_FALSE(exists(join_path(data_folder, "packs")));
    EXPECT_TRUE(exists(data_folder));
    ASSERT_EQ(sim::spi_calls().size(), 2u);
    EXPECT_EQ(sim::spi_calls()[0].pv_param, 48u);

    const auto again = restore_own_cursors(data_folder);
    ASSERT_TRUE(again.has_value());
    EXPECT_EQ(again->kind, RestoreOutcome::Kind::NothingSaved);
}

TEST_F(RestoreTest, PointerSizeComesFromASavedNonZeroDword) {
    struct Case {
        const char* what;
        ValueMap values;
        sim::KeyValues key;
        std::uintptr_t size;
    };
    const std::vector<Case> cases = {
        {"not saved", {}, {}, 32},
        {"zero", {{"CursorBaseSize", RegVal::dword(0)}}, {{"CursorBaseSize", reg_dword(0)}}, 32},
        {"48", {{"CursorBaseSize", RegVal::dword(48)}}, {{"CursorBaseSize", reg_dword(48)}}, 48},
        {"text", {{"CursorBaseSize", RegVal::sz("48")}}, {{"CursorBaseSize", reg_sz(u"48")}}, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::reset();
        sim::set_registry_key(sim::cursor_key_path, pack_key());
        put_backup(c.values);
        const auto outcome = restore_own_cursors(data_folder);
        ASSERT_TRUE(outcome.has_value());
        EXPECT_EQ(test::cursor_key_dump(), restored(c.key));
        ASSERT_EQ(sim::spi_calls().size(), 2u);
        EXPECT_EQ(sim::spi_calls()[0].pv_param, c.size);
    }
}

TEST_F(RestoreTest, FailuresKeepTheBackupForTheNextTry) {
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::string error;
        std::size_t written; // roles written before the failure
    };
    const std::string denied = os_error_text(sim::error_access_denied);
    const std::vector<Case> cases = {
        {"damaged", [this] { put_file(data_folder, "backup.json", "{\"values\": {}} x"); },
         "Your saved cursors file is damaged, so nothing was changed.", 0},
        // The first read is this test's own look at the file, the second the restore's.
        {"backup in use", [] { sim::fail(sim::Op::ReadFile, sim::error_sharing_violation, 1); },
         "Could not read your saved cursors file: " + os_error_text(sim::error_sharing_violation),
         0},
        {"key refused", [] { sim::fail(sim::Op::CreateKeyForWriting, sim::error_access_denied); },
         "Could not open the cursor settings: " + denied, 0},
        {"Hand refused", [] { sim::fail(sim::Op::SetValue, sim::error_access_denied, 14); },
         "Could not set Hand: " + denied, 14},
    };
    ValueMap saved;
    for (std::string_view role : CURSOR_ROLES) {
        saved.emplace(role, RegVal::sz("own-" + std::string(role)));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::reset();
        sim::set_registry_key(sim::cursor_key_path, pack_key());
        put_backup(saved);
        state->settings.pack = "midnight";
        c.prepare();
        const auto backup = os::read_file(backup_file());

        const auto result = restore_cursors(*state);
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
        EXPECT_EQ(os::read_file(backup_file()), backup);
        EXPECT_TRUE(exists(copy_folder("midnight")));
        EXPECT_TRUE(sim::spi_calls().empty());
        EXPECT_EQ(state->copy_settings().pack, "midnight");

        sim::KeyValues expected = pack_key();
        for (std::size_t i = 0; i < c.written; ++i) {
            const std::string role(CURSOR_ROLES[i]);
            expected[role] = reg_sz(utf8_to_utf16("own-" + role));
        }
        EXPECT_EQ(test::cursor_key_dump(), test::dump(expected));
    }
}

TEST_F(RestoreTest, CommandClearsThePackAndCarriesTheNotice) {
    struct Case {
        const char* what;
        bool backup;
        std::function<void()> prepare;
        std::optional<std::string> notice;
        bool cleaned; // a backup was restored and then deleted with the packs copy folder
    };
    const std::vector<Case> cases = {
        {"nothing saved", false, [] {}, std::nullopt, false},
        {"restored", true, [] {}, std::nullopt, true},
        {"refresh refused", true,
         [] { sim::fail_always(sim::Op::SystemParametersInfo, sim::error_invalid_spi_value); },
         "Sign out and back in to see all changes.", true},
        {"clean-up refused", true,
         [] {
             sim::fail(sim::Op::RemoveFile, sim::error_sharing_violation);
             sim::fail(sim::Op::RemoveTree, sim::error_sharing_violation);
         },
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        sim::reset();
        sim::set_registry_key(sim::cursor_key_path, pack_key());
        (void)os::remove_file(backup_file());
        put_file(copy_folder("midnight"), "arrow-32.ani", "a");
        if (c.backup) {
            put_backup({});
        }
        state->settings.pack = "midnight";
        c.prepare();

        const auto result = restore_cursors(*state);
        ASSERT_TRUE(result.has_value()) << result.error();
        EXPECT_EQ(result->pack, std::nullopt);
        EXPECT_EQ(result->notice, c.notice);
        EXPECT_EQ(state->copy_settings().notice, std::nullopt);
        const auto file = os::read_file(join_path(data_folder, "settings.json"));
        ASSERT_TRUE(file.has_value());
        EXPECT_EQ(parse_settings_file(*file), state->copy_settings());
        if (c.backup) {
            // An empty saved scheme deletes all twenty values; the user's other value stays.
            EXPECT_EQ(test::cursor_key_dump(), restored({}));
            // Clean-up follows the write whatever the refresh says; its own failures are ignored.
            EXPECT_EQ(exists(backup_file()), !c.cleaned);
            EXPECT_EQ(exists(copy_folder("midnight")), !c.cleaned);
        } else {
            EXPECT_EQ(test::cursor_key_dump(), test::dump(pack_key()));
            EXPECT_TRUE(sim::spi_calls().empty());
            EXPECT_TRUE(exists(copy_folder("midnight"))); // left over copies stay
        }
    }
}

TEST_F(RestoreTest, CommandReportsAFailedSaveWithThePackCleared) {
    put_backup({});
    sim::fail(sim::Op::WriteFile, sim::error_disk_full);
    const auto result = restore_cursors(*state);
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), os_error_text(sim::error_disk_full));
    EXPECT_EQ(state->copy_settings().pack, std::nullopt);
    EXPECT_FALSE(exists(backup_file()));
}

} // namespace
} // namespace tamsel
