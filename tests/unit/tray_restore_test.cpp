#include "lib/tray_restore.h"

#include "lib/backup.h"
#include "lib/settings.h"
#include "recording_shell.h"
#include "scheme_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <thread>

namespace tamsel {
namespace {

using test::reg_dword;
using test::reg_expand_sz;

const test::EmittedEvent settings_changed{"main", "settings-changed", "null"};

sim::KeyValues pack_key() {
    return {{"Arrow", reg_expand_sz(u"C:\\data\\packs\\midnight\\arrow-48.ani")},
            {"CursorBaseSize", reg_dword(48)},
            {"ContactVisualization", reg_dword(1)}};
}

class TrayRestoreTest : public test::SchemeTest {
  protected:
    void SetUp() override {
        SchemeTest::SetUp();
        sim::set_registry_key(sim::cursor_key_path, pack_key());
        shell = std::make_unique<test::RecordingShell>();
        shell->state = std::make_shared<AppState>(
            data_folder, packs_folder, Settings{"midnight", 48, true, false, std::nullopt});
    }
    // What settings.json holds now; nullopt when it was never written.
    std::optional<Settings> saved_settings() {
        if (!exists(join_path(data_folder, "settings.json")))
            return std::nullopt;
        return load_settings(data_folder);
    }

    std::unique_ptr<test::RecordingShell> shell;
};

TEST_F(TrayRestoreTest, ClearsThePackAndTellsTheMainPageWhateverTheBackupHolds) {
    const std::string damaged = R"({"values": {"Arrow": )";
    struct Case {
        const char* name;
        std::optional<std::string> backup;
        bool restores;
    };
    const Case cases[] = {
        {"no backup", std::nullopt, false},
        {"damaged backup", damaged, false},
        {"real backup",
         render_backup(Backup{{{"Arrow", RegVal::expand_sz("%SystemRoot%\\a.cur")},
                               {"CursorBaseSize", RegVal::dword(32)}}}),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.backup)
            put_file(data_folder, "backup.json", *c.backup);

        tray_restore(*shell);

        const auto key = test::cursor_key_dump();
        if (c.restores) {
            EXPECT_EQ(key.at("Arrow"),
                      test::dump({{"Arrow", reg_expand_sz(u"%SystemRoot%\\a.cur")}}).at("Arrow"));
            EXPECT_EQ(key.count("Help"), 0u); // not saved, so deleted
            EXPECT_FALSE(exists(backup_file()));
        } else {
            EXPECT_EQ(key, test::dump(pack_key()));
            EXPECT_EQ(exists(backup_file()), c.backup.has_value()); // a damaged file stays
        }
        const Settings expected{std::nullopt, 48, true, false, std::nullopt};
        EXPECT_EQ(shell->state->copy_settings(), expected);
        EXPECT_EQ(saved_settings(), expected);
        EXPECT_EQ(shell->emitted(), std::vector{settings_changed});
    }
}

TEST_F(TrayRestoreTest, KeepsABackupThatCannotBeReadForNow) {
    const std::string saved = render_backup(Backup{{{"Arrow", RegVal::sz("a.cur")}}});
    put_file(data_folder, "backup.json", saved);
    sim::fail(sim::Op::ReadFile, sim::error_sharing_violation);

    tray_restore(*shell);

    EXPECT_EQ(test::cursor_key_dump(), test::dump(pack_key()));
    EXPECT_EQ(os::read_file(backup_file()), saved);
    EXPECT_EQ(shell->emitted(), std::vector{settings_changed});
}

TEST_F(TrayRestoreTest, StillTellsThePageWhenNothingCanBeSaved) {
    put_file(data_folder, "backup.json", render_backup(Backup{{{"Arrow", RegVal::sz("a.cur")}}}));
    sim::fail_always(sim::Op::SetValue, sim::error_access_denied);
    sim::fail_always(sim::Op::WriteFile, sim::error_disk_full);

    tray_restore(*shell);

    EXPECT_TRUE(exists(backup_file())); // the failed restore cleans nothing up
    EXPECT_EQ(shell->state->copy_settings().pack, std::nullopt);
    EXPECT_EQ(saved_settings(), std::nullopt);
    EXPECT_EQ(shell->emitted(), std::vector{settings_changed});
}

TEST_F(TrayRestoreTest, WithoutStateOnlyTellsThePage) {
    shell->state.reset();
    tray_restore(*shell);
    EXPECT_EQ(test::cursor_key_dump(), test::dump(pack_key()));
    EXPECT_EQ(shell->emitted(), std::vector{settings_changed});
}

TEST_F(TrayRestoreTest, WaitsForAnApplyThatHoldsTheLock) {
    std::unique_lock apply(shell->state->apply_lock);
    std::thread tray([this] { tray_restore(*shell); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(shell->state->copy_settings().pack, "midnight");
    EXPECT_TRUE(shell->emitted().empty());
    apply.unlock();
    tray.join();
    EXPECT_EQ(shell->emitted(), std::vector{settings_changed});
}

} // namespace
} // namespace tamsel
