#include "lib/start_with_windows.h"

#include "lib/os.h"
#include "lib/os_error.h"
#include "logic/registry_text.h"

#include <array>

namespace tamsel {

namespace {

constexpr std::uint32_t REG_BINARY = 3;
constexpr std::uint32_t ERROR_FILE_NOT_FOUND = 2;

// The first byte of an approval is even while the entry is enabled (2, or 6 after the user turned
// it on again) and odd once the user switched it off (3, 7); the other 11 bytes hold when that
// happened, zero for an entry that was never switched.
constexpr std::array<std::uint8_t, 12> APPROVED = {0x02};

// The entry's value in that key; nullopt where the key or the value does not exist.
std::expected<std::optional<os::RegistryData>, std::string> entry_value(const char* key_path) {
    const auto key = os::open_key_for_reading(key_path);
    if (!key) {
        if (key.error() == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        return std::unexpected(os_error_text(key.error()));
    }
    auto value = os::query_value(*key, START_ENTRY_NAME);
    if (!value) {
        if (value.error() == ERROR_FILE_NOT_FOUND)
            return std::nullopt;
        return std::unexpected(os_error_text(value.error()));
    }
    return std::move(*value);
}

std::expected<void, std::string> set_entry_value(const char* key_path, std::uint32_t type,
                                                 std::span<const std::uint8_t> bytes) {
    const auto key = os::create_key_for_writing(key_path);
    if (!key)
        return std::unexpected(os_error_text(key.error()));
    if (auto set = os::set_value(*key, START_ENTRY_NAME, type, bytes); !set)
        return std::unexpected(os_error_text(set.error()));
    return {};
}

// An entry, or a key, that is not there is as removed as it gets; a missing key is not created.
std::expected<void, std::string> remove_entry_value(const char* key_path) {
    const auto present = entry_value(key_path);
    if (!present)
        return std::unexpected(present.error());
    if (!*present)
        return {};
    const auto key = os::create_key_for_writing(key_path);
    if (!key)
        return std::unexpected(os_error_text(key.error()));
    if (auto removed = os::delete_value(*key, START_ENTRY_NAME);
        !removed && removed.error() != ERROR_FILE_NOT_FOUND)
        return std::unexpected(os_error_text(removed.error()));
    return {};
}

} // namespace

std::string start_command_line(std::string_view exe_path) {
    return "\"" + std::string(exe_path) + "\" --minimized";
}

std::expected<bool, std::string> RegistryStartWithWindows::is_enabled() {
    const auto entry = entry_value(RUN_KEY_PATH);
    if (!entry)
        return std::unexpected(entry.error());
    if (!*entry)
        return false;
    const auto approval = entry_value(STARTUP_APPROVED_KEY_PATH);
    if (!approval)
        return std::unexpected(approval.error());
    // No approval recorded: Windows starts the entry.
    const auto& a = *approval;
    return !(a && a->type == REG_BINARY && !a->bytes.empty() && (a->bytes.front() & 1) != 0);
}

std::expected<void, std::string> RegistryStartWithWindows::enable() {
    if (auto run = set_entry_value(RUN_KEY_PATH, os::reg_sz,
                                   encode_registry_text(start_command_line(exe_path_)));
        !run)
        return run;
    return set_entry_value(STARTUP_APPROVED_KEY_PATH, REG_BINARY, APPROVED);
}

std::expected<void, std::string> RegistryStartWithWindows::disable() {
    if (auto run = remove_entry_value(RUN_KEY_PATH); !run)
        return run;
    return remove_entry_value(STARTUP_APPROVED_KEY_PATH);
}

} // namespace tamsel
