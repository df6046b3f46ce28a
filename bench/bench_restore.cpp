// One restore of a saved twenty-value scheme on the simulated layer, beside writing the same
// twenty values alone, and beside those writes plus the backup file's own reading and deletion.
#include "lib/backup.h"
#include "lib/restore.h"
#include "logic/paths.h"
#include "logic/scheme_names.h"
#include "sim/sim.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <stdexcept>
#include <stdlib.h> // mkdtemp

namespace tamsel {
namespace {

ValueMap saved_scheme() {
    ValueMap values;
    for (std::string_view role : CURSOR_ROLES) {
        values.emplace(role, RegVal::expand_sz(std::string("%SystemRoot%\\cursors\\").append(role) +
                                               "_rl.cur"));
    }
    values.emplace("", RegVal::sz("Windows Black (large)"));
    values.emplace("Scheme Source", RegVal::dword(2));
    values.emplace("CursorBaseSize", RegVal::dword(48));
    return values;
}

std::string temp_root() {
    std::string pattern = "/tmp/tamsel-bench-restore-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        throw std::runtime_error("cannot create a folder under /tmp");
    }
    return pattern;
}

void restore_saved_scheme(benchmark::State& bench) {
    sim::reset();
    const std::string root = temp_root();
    const std::string data = join_path(root, "data");
    const std::string text = render_backup(Backup{saved_scheme()});
    (void)os::create_folders(data);
    for (auto _ : bench) {
        bench.PauseTiming();
        (void)os::write_file(join_path(data, "backup.json"), text);
        bench.ResumeTiming();
        const auto outcome = restore_own_cursors(data);
        if (!outcome || outcome->kind != RestoreOutcome::Kind::Restored) {
            bench.SkipWithError("restore failed");
            break;
        }
    }
    sim::reset();
    std::filesystem::remove_all(root);
}
BENCHMARK(restore_saved_scheme)->Unit(benchmark::kMicrosecond);

void write_the_twenty_values_alone(benchmark::State& bench) {
    sim::reset();
    std::vector<ValueChange> changes;
    const ValueMap values = saved_scheme();
    for (std::string_view name : SCHEME_VALUE_NAMES) {
        changes.push_back(ValueChange::set(std::string(name), values.at(std::string(name))));
    }
    for (auto _ : bench) {
        if (!write_cursor_values(changes)) {
            bench.SkipWithError("write failed");
            break;
        }
    }
    sim::reset();
}
BENCHMARK(write_the_twenty_values_alone)->Unit(benchmark::kMicrosecond);

// The file work a restore cannot skip, added to the twenty writes: reading backup.json and
// deleting it.
void write_the_values_and_read_and_delete_the_backup(benchmark::State& bench) {
    sim::reset();
    const std::string root = temp_root();
    const std::string backup = join_path(root, "backup.json");
    const ValueMap values = saved_scheme();
    const std::string text = render_backup(Backup{values});
    std::vector<ValueChange> changes;
    for (std::string_view name : SCHEME_VALUE_NAMES) {
        changes.push_back(ValueChange::set(std::string(name), values.at(std::string(name))));
    }
    for (auto _ : bench) {
        bench.PauseTiming();
        (void)os::write_file(backup, text);
        bench.ResumeTiming();
        if (!os::read_file(backup) || !write_cursor_values(changes) || !os::remove_file(backup)) {
            bench.SkipWithError("file or registry work failed");
            break;
        }
    }
    sim::reset();
    std::filesystem::remove_all(root);
}
BENCHMARK(write_the_values_and_read_and_delete_the_backup)->Unit(benchmark::kMicrosecond);

} // namespace
} // namespace tamsel
