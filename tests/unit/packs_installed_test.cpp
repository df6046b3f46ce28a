// The six installed packs, read through the product's own catalogue on the real packs folder.
#include "lib/app_state.h"
#include "lib/catalogue.h"
#include "lib/os.h"
#include "logic/file_names.h"
#include "logic/pack_ids.h"
#include "logic/paths.h"
#include "logic/scheme_names.h"
#include "logic/sizes.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <string>

namespace tamsel {
namespace {

AppState installed() {
    sim::reset();
    return AppState("/tmp/tamsel-packs-test-data", TAMSEL_SOURCE_DIR "/packs", Settings{});
}

TEST(InstalledPacks, AreListedInTheirFixedOrder) {
    auto state = installed();
    const auto packs = list_packs(state);
    ASSERT_EQ(packs.size(), PACK_ORDER.size());
    for (std::size_t i = 0; i < packs.size(); ++i) {
        EXPECT_EQ(packs[i].id, PACK_ORDER[i]);
        EXPECT_FALSE(packs[i].name.empty()) << packs[i].id;
    }
}

// Whatever size and DPI an apply picks, the file it copies is there.
TEST(InstalledPacks, MapEveryRoleToSafeFilesPresentAtEverySize) {
    auto state = installed();
    for (auto id : PACK_ORDER) {
        const auto scheme = load_scheme(state, id);
        ASSERT_TRUE(scheme.has_value()) << scheme.error();
        EXPECT_EQ(scheme->scheme.size(), CURSOR_ROLES.size()) << id << ": keys beyond the roles";
        for (auto role : CURSOR_ROLES) {
            const auto entry = scheme->scheme.find(std::string(role));
            ASSERT_NE(entry, scheme->scheme.end()) << id << " has no " << role;
            EXPECT_FALSE(is_bad_file_name(entry->second)) << id << ": " << entry->second;
            for (auto size : SIZE_STEPS) {
                const auto file = join_path(join_path(state.packs_folder, id),
                                            variant_file_name(entry->second, size));
                EXPECT_TRUE(os::attributes_readable(file)) << file;
            }
        }
    }
}

// Busy pointers animate; the page promises "17 cursors, animated busy".
TEST(InstalledPacks, AnimateTheBusyRoles) {
    auto state = installed();
    for (auto id : PACK_ORDER) {
        const auto scheme = load_scheme(state, id);
        ASSERT_TRUE(scheme.has_value());
        for (auto role : {"Wait", "AppStarting"}) {
            EXPECT_TRUE(scheme->scheme.at(role).ends_with(".ani")) << id << " " << role;
        }
    }
}

} // namespace
} // namespace tamsel
