// settings.json: reading and rendering its text, and loading and saving it on the simulated layer
// (real files under /tmp; the save writes a temporary file and renames it over the old one).
#include "lib/app_state.h"
#include "lib/settings.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <stdlib.h> // mkdtemp

namespace tamsel {
namespace {

const Settings sample{"neon-arcade", 64, true, false, std::nullopt};

// A fresh folder under /tmp for one benchmark, removed afterwards.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern = "/tmp/tamsel-bench-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a folder under /tmp");
        path_ = pattern;
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    std::string data_folder() const { return path_.string() + "\\Tamsel Cursors"; }

  private:
    std::filesystem::path path_;
};

void parse_settings(benchmark::State& bench) {
    const std::string text = render_settings_file(sample);
    for (auto _ : bench)
        benchmark::DoNotOptimize(parse_settings_file(text));
    bench.SetBytesProcessed(static_cast<std::int64_t>(bench.iterations() * text.size()));
}
BENCHMARK(parse_settings);

void render_settings(benchmark::State& bench) {
    for (auto _ : bench)
        benchmark::DoNotOptimize(render_settings_file(sample));
}
BENCHMARK(render_settings);

void save_settings_file(benchmark::State& bench) {
    sim::reset();
    TempFolder folder;
    AppState state(folder.data_folder(), "", sample);
    for (auto _ : bench) {
        if (!save_settings(state))
            bench.SkipWithError("save failed");
    }
}
BENCHMARK(save_settings_file)->Unit(benchmark::kMicrosecond);

void load_settings_file(benchmark::State& bench) {
    sim::reset();
    TempFolder folder;
    AppState state(folder.data_folder(), "", sample);
    if (!save_settings(state))
        bench.SkipWithError("save failed");
    for (auto _ : bench)
        benchmark::DoNotOptimize(load_settings(folder.data_folder()));
}
BENCHMARK(load_settings_file)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tamsel
