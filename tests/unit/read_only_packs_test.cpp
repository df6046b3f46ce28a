// Packs installed from a read-only medium or archive keep the read-only attribute on their files;
// the simulated layer keeps it in the owner's write bit. Applying, applying again, restoring and
// the restore mode must all work as with any other pack.
#include "lib/apply.h"
#include "lib/data_folder.h"
#include "lib/restore.h"
#include "lib/restore_mode.h"

#include "scheme_fixture.h"

#include <algorithm>
#include <filesystem>

namespace tamsel {
namespace {

namespace fs = std::filesystem;

class ReadOnlyPacks : public test::SchemeTest {
  protected:
    void SetUp() override {
        SchemeTest::SetUp();
        // The data folder where the restore mode looks for it.
        sim::set_environment_variable("LOCALAPPDATA", join_path(root_, "Local"));
        data_folder = data_folder_path();
        state = std::make_unique<AppState>(data_folder, packs_folder, Settings{});
        make_pack("midnight", "Midnight", test::full_scheme());
        std::string folder = pack_folder("midnight");
        std::ranges::replace(folder, '\\', '/');
        for (const auto& file : fs::directory_iterator(folder)) {
            fs::permissions(
                file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                fs::perm_options::remove);
        }
        sim::set_registry_key(sim::cursor_key_path, test::mixed_user_scheme());
    }
};

TEST_F(ReadOnlyPacks, ApplyingAgainAndRestoringLeaveNoCopies) {
    const auto first = apply_pack(*state, "midnight", 32);
    EXPECT_TRUE(first) << first.error();
    // The same pack at the same size rewrites its own copies, as re-applying or set_size does.
    const auto again = apply_pack(*state, "midnight", 32);
    EXPECT_TRUE(again) << again.error();
    ASSERT_TRUE(restore_cursors(*state));
    EXPECT_FALSE(exists(copy_folder("midnight")));
    EXPECT_FALSE(exists(join_path(data_folder, "packs")));
    EXPECT_EQ(test::cursor_key_dump(), test::dump(test::mixed_user_scheme()));
}

TEST_F(ReadOnlyPacks, RestoreModeRemovesTheDataFolder) {
    const auto applied = apply_pack(*state, "midnight", 48);
    ASSERT_TRUE(applied) << applied.error();
    EXPECT_EQ(run_restore_mode(), 0);
    EXPECT_FALSE(exists(data_folder));
    EXPECT_EQ(test::cursor_key_dump(), test::dump(test::mixed_user_scheme()));
}

} // namespace
} // namespace tamsel
