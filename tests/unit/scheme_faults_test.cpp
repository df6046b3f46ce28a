// Whatever fails, and wherever, a restore afterwards gives the user exactly the scheme they had
// before the first pack: every value with its type and bytes, and nothing else touched.
#include "lib/apply.h"
#include "lib/restore.h"

#include "scheme_fixture.h"

#include <functional>

namespace tamsel {
namespace {

using sim::Op;

// Every call an apply or a restore makes that can fail. Query and delete failures are left out:
// reading skips a value it cannot query and deleting ignores its failures, by design.
constexpr std::array fallible_ops = {
    Op::Attributes,    Op::OpenKeyForReading,
    Op::CreateFolders, Op::ReadFile,
    Op::WriteFile,     Op::CopyFile,
    Op::RemoveFile,    Op::RemoveTree,
    Op::ListFolder,    Op::CreateKeyForWriting,
    Op::SetValue,      Op::SystemParametersInfo,
};

class SchemeFaultsTest : public test::SchemeTest {
  protected:
    void SetUp() override {
        SchemeTest::SetUp();
        make_pack("midnight", "Midnight", test::full_scheme());
        make_pack("spooky", "Spooky", test::full_scheme());
        sim::set_registry_key(sim::cursor_key_path, test::mixed_user_scheme());
        original = test::cursor_key_dump();
    }

    // Back to the user's own scheme with no data folder, then `history` run without faults.
    void start_over(const std::function<void()>& history) {
        sim::reset();
        (void)os::remove_tree(data_folder);
        sim::set_registry_key(sim::cursor_key_path, test::mixed_user_scheme());
        state = std::make_unique<AppState>(data_folder, packs_folder, Settings{});
        history();
    }

    // Runs `step` after `history` once for each call of each fallible operation the step makes,
    // with that one call failing, and checks that a restore then gives the original scheme back.
    void fail_everywhere(const std::function<void()>& history, const std::function<void()>& step) {
        for (std::size_t o = 0; o < fallible_ops.size(); ++o) {
            const Op op = fallible_ops[o];
            start_over(history);
            const unsigned before = sim::calls(op);
            step();
            const unsigned made = sim::calls(op) - before;
            for (unsigned k = 0; k < made; ++k) {
                SCOPED_TRACE("fallible_ops[" + std::to_string(o) + "], call " +
                             std::to_string(k + 1) + " of " + std::to_string(made));
                start_over(history);
                const auto backup = os::read_file(backup_file());
                sim::fail(op, sim::error_access_denied, k);
                step();
                sim::clear_faults();
                if (backup && exists(backup_file())) {
                    // Once taken, the saved scheme is never rewritten, only deleted by a restore.
                    EXPECT_EQ(os::read_file(backup_file()), backup);
                }
                restore_and_check();
                EXPECT_EQ(test::cursor_key_dump(), original);
            }
        }
    }

    void restore_and_check() {
        const auto restored = restore_cursors(*state);
        ASSERT_TRUE(restored.has_value()) << restored.error();
        EXPECT_FALSE(exists(backup_file()));
    }

    test::KeyDump original;
};

TEST_F(SchemeFaultsTest, AFailedFirstApplyLosesNothing) {
    fail_everywhere([] {}, [this] { (void)apply_pack(*state, "midnight", 48); });
}

TEST_F(SchemeFaultsTest, AFailedPackSwitchLosesNothing) {
    fail_everywhere([this] { ASSERT_TRUE(apply_pack(*state, "spooky", 32).has_value()); },
                    [this] { (void)apply_pack(*state, "midnight", 48); });
}

TEST_F(SchemeFaultsTest, AFailedSizeChangeLosesNothing) {
    fail_everywhere(
        [this] {
            sim::set_system_dpi(144);
            ASSERT_TRUE(apply_pack(*state, "midnight", 32).has_value());
        },
        [this] { (void)apply_pack(*state, "midnight", 128); });
}

// A restore that stops half-way is simply run again.
TEST_F(SchemeFaultsTest, AFailedRestoreLosesNothing) {
    fail_everywhere([this] { ASSERT_TRUE(apply_pack(*state, "midnight", 64).has_value()); },
                    [this] { (void)restore_cursors(*state); });
}

TEST_F(SchemeFaultsTest, ManyAppliesThenOneRestoreGiveTheOriginalBack) {
    ASSERT_TRUE(apply_pack(*state, "midnight", 32).has_value());
    const auto backup = os::read_file(backup_file());
    ASSERT_TRUE(backup.has_value());
    for (const auto& [id, size] : std::vector<std::pair<std::string, std::uint32_t>>{
             {"spooky", 48}, {"spooky", 128}, {"midnight", 64}, {"midnight", 64}}) {
        ASSERT_TRUE(apply_pack(*state, id, size).has_value());
        EXPECT_EQ(os::read_file(backup_file()), backup) << id << " at " << size;
        EXPECT_NE(test::cursor_key_dump(), original);
    }
    restore_and_check();
    EXPECT_EQ(test::cursor_key_dump(), original);
    EXPECT_FALSE(exists(join_path(data_folder, "packs")));

    // The next apply saves afresh, so a scheme the user changed in between is the one kept.
    sim::set_registry_key(sim::cursor_key_path, sim::KeyValues{{"Arrow", test::reg_sz(u"new")}});
    ASSERT_TRUE(apply_pack(*state, "spooky", 32).has_value());
    restore_and_check();
    EXPECT_EQ(test::cursor_key_dump(), test::dump({{"Arrow", test::reg_sz(u"new")}}));
}

} // namespace
} // namespace tamsel
