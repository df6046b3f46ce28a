// One whole apply of a seventeen-role pack at 128 px on the simulated layer (real files under
// /tmp), beside its physical limit: copying the same cursor files and nothing else.
#include "lib/app_state.h"
#include "lib/apply.h"
#include "logic/paths.h"
#include "logic/scheme_names.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <stdlib.h> // mkdtemp

namespace tamsel {
namespace {

// About the size of a 128 px animated cursor of the installed packs.
constexpr std::size_t cursor_bytes = 800 * 1024;

class PackFixture {
  public:
    PackFixture() {
        std::string pattern = "/tmp/tamsel-bench-apply-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a folder under /tmp");
        }
        root_ = pattern;
        sim::reset();
        const std::string pack = join_path(packs_folder(), "midnight");
        must(os::create_folders(pack));
        std::vector<json::Member> scheme;
        for (std::string_view role : CURSOR_ROLES) {
            const std::string stem = std::string(role) + "-cursor";
            scheme.push_back({std::string(role), json::Value::from_string(stem + ".ani"), {}});
            files_.push_back(stem + "-128.ani");
            must(os::write_file(join_path(pack, files_.back()), std::string(cursor_bytes, 'x')));
        }
        must(os::write_file(join_path(pack, "scheme.json"),
                            json::write_pretty(json::Value::object(
                                {{"name", json::Value::from_string("Midnight"), {}},
                                 {"scheme", json::Value::object(std::move(scheme)), {}}}))));
        sim::set_registry_key(sim::cursor_key_path, sim::KeyValues{});
    }
    ~PackFixture() {
        sim::reset();
        std::filesystem::remove_all(root_);
    }
    std::string packs_folder() const { return join_path(root_, "packs"); }
    std::string data_folder() const { return join_path(root_, "data"); }
    const std::vector<std::string>& files() const { return files_; }

    template <class T> static void must(const std::expected<T, std::string>& r) {
        if (!r) {
            throw std::runtime_error(r.error());
        }
    }

  private:
    std::string root_;
    std::vector<std::string> files_;
};

void apply_whole_pack(benchmark::State& bench) {
    PackFixture fixture;
    AppState state(fixture.data_folder(), fixture.packs_folder(), Settings{});
    for (auto _ : bench) {
        if (!apply_pack(state, "midnight", 128)) {
            bench.SkipWithError("apply failed");
            break;
        }
    }
}
BENCHMARK(apply_whole_pack)->Unit(benchmark::kMillisecond);

// The apply ends with an atomic save of settings.json, so this is the limit with that save
// included. (The simulated layer flushes nothing to the disk; on Windows the save is flushed.)
void copy_the_pack_files(benchmark::State& bench, bool then_save_settings) {
    PackFixture fixture;
    const std::string from = join_path(fixture.packs_folder(), "midnight");
    const std::string to = join_path(join_path(fixture.data_folder(), "packs"), "midnight");
    PackFixture::must(os::create_folders(to));
    for (auto _ : bench) {
        for (const std::string& file : fixture.files()) {
            PackFixture::must(os::copy_file(join_path(from, file), join_path(to, file)));
        }
        if (then_save_settings) {
            PackFixture::must(os::write_file(join_path(fixture.data_folder(), "settings.json"),
                                             "{\n  \"pack\": \"midnight\"\n}"));
        }
    }
}
BENCHMARK_CAPTURE(copy_the_pack_files, alone, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(copy_the_pack_files, then_save_settings, true)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace tamsel
