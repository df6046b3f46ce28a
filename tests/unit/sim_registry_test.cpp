// The simulated HKEY_CURRENT_USER: Windows comparison rules, exact bytes, handle counting, faults.
#include "lib/os.h"
#include "sim/sim.h"
#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <numeric>
#include <optional>
#include <thread>

namespace os = tamsel::os;
namespace sim = tamsel::sim;

namespace {

using Bytes = std::vector<std::uint8_t>;

class SimRegistry : public tamsel::test::SimTest {};

} // namespace

TEST_F(SimRegistry, AbsentKeyIsCodeTwoForReadingAndCreatedForWriting) {
    const auto reading = os::open_key_for_reading(os::cursor_key_path);
    ASSERT_FALSE(reading);
    EXPECT_EQ(reading.error(), sim::error_file_not_found);
    EXPECT_EQ(sim::registry_key(sim::cursor_key_path), std::nullopt);

    ASSERT_TRUE(os::create_key_for_writing(os::cursor_key_path));
    EXPECT_EQ(sim::registry_key(sim::cursor_key_path), sim::KeyValues{});
    EXPECT_TRUE(os::open_key_for_reading(os::cursor_key_path));
}

TEST_F(SimRegistry, KeyPathsAndValueNamesIgnoreCaseButKeepTheirSpelling) {
    sim::set_registry_key("control panel\\CURSORS",
                          sim::KeyValues{{"Arrow", {os::reg_sz, {1, 0}}}});
    const auto key = os::open_key_for_reading(os::cursor_key_path);
    ASSERT_TRUE(key);
    EXPECT_EQ(os::query_value(*key, "ARROW")->bytes, (Bytes{1, 0}));

    ASSERT_TRUE(os::set_value(*key, "arrow", os::reg_expand_sz, Bytes{2, 0}));
    ASSERT_TRUE(os::set_value(*key, "Hand", os::reg_sz, Bytes{3, 0}));
    EXPECT_EQ(
        sim::registry_key("Control Panel\\Cursors"),
        (sim::KeyValues{{"Arrow", {os::reg_expand_sz, {2, 0}}}, {"Hand", {os::reg_sz, {3, 0}}}}));
}

TEST_F(SimRegistry, ValuesKeepTheirExactTypeAndBytes) {
    const sim::KeyValues seeded{
        {"", {os::reg_sz, {'M', 0, 0, 0}}}, {"Odd", {os::reg_sz, {'A', 0, 'B'}}},
        {"Short", {os::reg_dword, {1, 2}}}, {"Wide", {11, {1, 2, 3, 4, 5, 6, 7, 8}}},
        {"Empty", {os::reg_sz, {}}},
    };
    sim::set_registry_key(sim::cursor_key_path, seeded);
    const auto key = os::open_key_for_reading(os::cursor_key_path);
    ASSERT_TRUE(key);
    for (const auto& [name, data] : seeded) {
        SCOPED_TRACE(name);
        const auto read = os::query_value(*key, name);
        ASSERT_TRUE(read);
        EXPECT_EQ(read->type, data.type);
        EXPECT_EQ(read->bytes, data.bytes);
    }
}

TEST_F(SimRegistry, AbsentValuesAreCodeTwo) {
    const auto key = os::create_key_for_writing(os::cursor_key_path);
    ASSERT_TRUE(key);
    EXPECT_EQ(os::query_value(*key, "Arrow").error(), sim::error_file_not_found);
    EXPECT_EQ(os::delete_value(*key, "Arrow").error(), sim::error_file_not_found);
    ASSERT_TRUE(os::set_value(*key, "Arrow", os::reg_sz, Bytes{0, 0}));
    ASSERT_TRUE(os::delete_value(*key, "ARROW"));
    EXPECT_EQ(os::query_value(*key, "Arrow").error(), sim::error_file_not_found);
}

TEST_F(SimRegistry, HandlesAreCountedUntilTheirLastOwnerGoes) {
    {
        auto first = os::create_key_for_writing(os::cursor_key_path);
        ASSERT_TRUE(first);
        const auto second = os::open_key_for_reading(os::cursor_key_path);
        EXPECT_EQ(sim::open_key_handles(), 2);
        const os::RegistryKey moved(std::move(*first));
        EXPECT_EQ(sim::open_key_handles(), 2);
    }
    EXPECT_EQ(sim::open_key_handles(), 0);
}

TEST_F(SimRegistry, AKeyDeletedUnderAnOpenHandleRefusesItsValues) {
    const auto key = os::create_key_for_writing(os::cursor_key_path);
    ASSERT_TRUE(key);
    sim::set_registry_key(sim::cursor_key_path, std::nullopt);
    EXPECT_EQ(os::query_value(*key, "Arrow").error(), 1018u);
    EXPECT_EQ(os::set_value(*key, "Arrow", os::reg_sz, Bytes{}).error(), 1018u);
    EXPECT_EQ(sim::registry_key(sim::cursor_key_path), std::nullopt);
}

TEST_F(SimRegistry, FaultsStrikeTheChosenCallOrEveryCall) {
    const auto key = os::create_key_for_writing(os::cursor_key_path);
    ASSERT_TRUE(key);
    sim::fail(sim::Op::SetValue, sim::error_access_denied, 2);
    EXPECT_TRUE(os::set_value(*key, "Arrow", os::reg_sz, Bytes{}));
    EXPECT_TRUE(os::set_value(*key, "Help", os::reg_sz, Bytes{}));
    EXPECT_EQ(os::set_value(*key, "Wait", os::reg_sz, Bytes{}).error(), sim::error_access_denied);
    EXPECT_TRUE(os::set_value(*key, "IBeam", os::reg_sz, Bytes{}));
    EXPECT_EQ(sim::calls(sim::Op::SetValue), 4u);
    EXPECT_EQ(sim::registry_key(sim::cursor_key_path)->size(), 3u);

    sim::fail_always(sim::Op::OpenKeyForReading, sim::error_access_denied);
    EXPECT_EQ(os::open_key_for_reading(os::cursor_key_path).error(), sim::error_access_denied);
    EXPECT_EQ(os::open_key_for_reading(os::cursor_key_path).error(), sim::error_access_denied);
    sim::clear_faults();
    EXPECT_TRUE(os::open_key_for_reading(os::cursor_key_path));
    EXPECT_EQ(sim::calls(sim::Op::OpenKeyForReading), 3u);
}

TEST_F(SimRegistry, ResetForgetsEverything) {
    ASSERT_TRUE(os::create_key_for_writing(os::cursor_key_path));
    sim::fail_always(sim::Op::QueryValue, sim::error_access_denied);
    sim::set_system_dpi(144);
    sim::set_environment_variable("LOCALAPPDATA", "C:\\x");
    sim::set_temp_folder(std::nullopt);
    ASSERT_TRUE(os::system_parameters_info(0x57, 0, 0, 2));

    sim::reset();
    EXPECT_EQ(sim::registry_key(sim::cursor_key_path), std::nullopt);
    EXPECT_EQ(sim::calls(sim::Op::CreateKeyForWriting), 0u);
    EXPECT_EQ(os::system_dpi(), 96u);
    EXPECT_EQ(os::environment_variable("LOCALAPPDATA"), std::nullopt);
    EXPECT_EQ(os::temp_folder(), sim::default_temp_folder);
    EXPECT_TRUE(sim::spi_calls().empty());
    ASSERT_TRUE(os::create_key_for_writing(os::cursor_key_path));
    EXPECT_EQ(os::query_value(*os::open_key_for_reading(os::cursor_key_path), "x").error(),
              sim::error_file_not_found);
}

TEST_F(SimRegistry, ConcurrentCallersShareOneConsistentState) {
    constexpr int threads = 8, rounds = 200;
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            for (int i = 0; i < rounds; ++i) {
                const auto key = os::create_key_for_writing(os::cursor_key_path);
                const auto name = "v" + std::to_string(t);
                const Bytes bytes{static_cast<std::uint8_t>(i), 0};
                if (!key || !os::set_value(*key, name, os::reg_sz, bytes) ||
                    os::query_value(*key, name)->bytes != bytes) {
                    ADD_FAILURE() << "thread " << t << " round " << i;
                    return;
                }
                sim::fail(sim::Op::DeleteValue, sim::error_access_denied);
                sim::clear_faults();
            }
        });
    }
    workers.clear();
    EXPECT_EQ(sim::open_key_handles(), 0);
    EXPECT_EQ(sim::calls(sim::Op::SetValue), unsigned{threads * rounds});
    EXPECT_EQ(sim::registry_key(sim::cursor_key_path)->size(), std::size_t{threads});
}

// The hook is how a copy of the registry outside the process keeps up: it must see every change
// that succeeded, as it stands, before the call returns, and nothing else.
TEST_F(SimRegistry, EveryChangeAndOnlyAChangeReachesTheHookBeforeItsCallReturns) {
    std::vector<std::optional<sim::KeyValues>> seen;
    sim::set_registry_change_hook(
        [&](const sim::KeyReader& key) { seen.push_back(key(sim::cursor_key_path)); });
    std::optional<os::RegistryKey> key;
    const struct {
        const char* call;
        std::function<void()> make;
        bool changes;
    } calls[] = {
        {"create an absent key",
         [&] { key.emplace(*os::create_key_for_writing(os::cursor_key_path)); }, true},
        {"open an existing key for writing",
         [] { (void)os::create_key_for_writing(os::cursor_key_path); }, false},
        {"set a value",
         [&] {
             (void)os::set_value(*key, "Arrow", os::reg_sz, Bytes{1, 0});
         },
         true},
        {"read a value", [&] { (void)os::query_value(*key, "Arrow"); }, false},
        {"fail to set a value",
         [&] {
             sim::fail(sim::Op::SetValue, sim::error_access_denied);
             (void)os::set_value(*key, "Hand", os::reg_sz, Bytes{});
         },
         false},
        {"delete a value", [&] { (void)os::delete_value(*key, "arrow"); }, true},
        {"delete an absent value", [&] { (void)os::delete_value(*key, "Arrow"); }, false},
        {"put a key", [] { sim::set_registry_key(sim::cursor_key_path, sim::KeyValues{}); }, true},
        {"reset, which removes the hook", [] { sim::reset(); }, false},
        {"create the key after a reset",
         [] { (void)os::create_key_for_writing(os::cursor_key_path); }, false},
    };
    for (const auto& [call, make, changes] : calls) {
        const auto before = seen.size();
        make();
        ASSERT_EQ(seen.size(), before + (changes ? 1 : 0)) << call;
        if (changes) {
            EXPECT_EQ(seen.back(), sim::registry_key(sim::cursor_key_path)) << call;
        }
    }
    EXPECT_EQ(seen.size(), 4u);
}

// A file written by the hook must never go back in time: changes from several threads reach it
// one at a time, each seeing the registry as its own change left it.
TEST_F(SimRegistry, ConcurrentChangesReachTheHookInTheirOrder) {
    constexpr int threads = 8, rounds = 50;
    std::vector<std::size_t> sizes;
    sim::set_registry_change_hook(
        [&](const sim::KeyReader& key) { sizes.push_back(key(sim::cursor_key_path)->size()); });
    ASSERT_TRUE(os::create_key_for_writing(os::cursor_key_path));
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([t] {
            const auto key = os::create_key_for_writing(os::cursor_key_path);
            for (int i = 0; i < rounds; ++i)
                ASSERT_TRUE(os::set_value(*key, std::to_string(t * rounds + i), os::reg_sz, {}));
        });
    }
    workers.clear();
    sim::set_registry_change_hook({});
    std::vector<std::size_t> expected(threads * rounds + 1);
    std::iota(expected.begin(), expected.end(), std::size_t{0});
    EXPECT_EQ(sizes, expected);
}
