#include "preview/registry_start_with_windows.h"

#include "lib/os_error.h"
#include "preview/registry_values.h"
#include "sim/sim.h"

namespace tamsel::preview {

namespace {

// The first byte of an approval is even while the entry is enabled (2, or 6 after a re-enable) and
// odd once the user switched it off (3, 7); the remaining 11 bytes hold when that happened.
constexpr std::uint8_t approved = 0x02;

void set_value(const char* key_path, std::optional<os::RegistryData> data) {
    auto key = sim::registry_key(key_path).value_or(sim::KeyValues{});
    if (data)
        key.insert_or_assign(start_entry_name, std::move(*data));
    else
        key.erase(start_entry_name);
    sim::set_registry_key(key_path, std::move(key));
}

std::optional<os::RegistryData> value(const char* key_path) {
    const auto key = sim::registry_key(key_path);
    if (!key)
        return std::nullopt;
    const auto found = key->find(start_entry_name);
    if (found == key->end())
        return std::nullopt;
    return found->second;
}

} // namespace

std::string start_command_line(std::string_view exe_path) {
    return "\"" + std::string(exe_path) + "\" --minimized";
}

std::expected<void, std::string> RegistryStartWithWindows::check_fault() {
    if (const auto code = fault_.due())
        return std::unexpected(os_error_text(*code));
    return {};
}

std::expected<bool, std::string> RegistryStartWithWindows::is_enabled() {
    if (auto ok = check_fault(); !ok)
        return std::unexpected(ok.error());
    if (!value(run_key_path))
        return false;
    const auto approval = value(startup_approved_key_path);
    const bool disabled = approval && approval->type == reg_binary && !approval->bytes.empty() &&
                          (approval->bytes.front() & 1) != 0;
    return !disabled;
}

std::expected<void, std::string> RegistryStartWithWindows::enable() {
    if (auto ok = check_fault(); !ok)
        return ok;
    set_value(run_key_path, registry_text(os::reg_sz, start_command_line(exe_path_)));
    std::vector<std::uint8_t> approval(12, 0);
    approval.front() = approved;
    set_value(startup_approved_key_path, registry_binary(std::move(approval)));
    return {};
}

std::expected<void, std::string> RegistryStartWithWindows::disable() {
    if (auto ok = check_fault(); !ok)
        return ok;
    set_value(run_key_path, std::nullopt);
    set_value(startup_approved_key_path, std::nullopt);
    return {};
}

} // namespace tamsel::preview
