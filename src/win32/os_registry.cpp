// Keys of HKEY_CURRENT_USER with the registry API.
#include "lib/os.h"
#include "win32/wide.h"

#include <windows.h>

namespace tamsel::os {

namespace {

constexpr DWORD first_buffer_size = 2048;

HKEY key_of(const RegistryKey& key) {
    return static_cast<HKEY>(key.handle());
}

} // namespace

RegistryKey::~RegistryKey() {
    if (handle_ != nullptr) {
        RegCloseKey(static_cast<HKEY>(handle_));
    }
}

std::expected<RegistryKey, std::uint32_t> open_key_for_reading(const std::string& path) {
    HKEY key = nullptr;
    if (const LSTATUS status =
            RegOpenKeyExW(HKEY_CURRENT_USER, win32::widen(path).c_str(), 0, KEY_READ, &key);
        status != ERROR_SUCCESS) {
        return std::unexpected(static_cast<std::uint32_t>(status));
    }
    return RegistryKey(key);
}

std::expected<RegistryKey, std::uint32_t> create_key_for_writing(const std::string& path) {
    HKEY key = nullptr;
    if (const LSTATUS status =
            RegCreateKeyExW(HKEY_CURRENT_USER, win32::widen(path).c_str(), 0, nullptr,
                            REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        status != ERROR_SUCCESS) {
        return std::unexpected(static_cast<std::uint32_t>(status));
    }
    return RegistryKey(key);
}

std::expected<RegistryData, std::uint32_t> query_value(const RegistryKey& key,
                                                       const std::string& name) {
    const auto wide_name = win32::widen(name);
    RegistryData data;
    data.bytes.resize(first_buffer_size);
    for (;;) {
        DWORD type = 0;
        auto size = static_cast<DWORD>(data.bytes.size());
        const LSTATUS status = RegQueryValueExW(key_of(key), wide_name.c_str(), nullptr, &type,
                                                data.bytes.data(), &size);
        if (status == ERROR_SUCCESS) {
            data.type = type;
            data.bytes.resize(size);
            return data;
        }
        if (status != ERROR_MORE_DATA) {
            return std::unexpected(static_cast<std::uint32_t>(status));
        }
        // The value may have grown since the size was reported; ask again until it fits.
        data.bytes.resize(std::max<std::size_t>(size, data.bytes.size() * 2));
    }
}

std::expected<void, std::uint32_t> set_value(const RegistryKey& key, const std::string& name,
                                             std::uint32_t type,
                                             std::span<const std::uint8_t> bytes) {
    if (const LSTATUS status = RegSetValueExW(key_of(key), win32::widen(name).c_str(), 0, type,
                                              bytes.data(), static_cast<DWORD>(bytes.size()));
        status != ERROR_SUCCESS) {
        return std::unexpected(static_cast<std::uint32_t>(status));
    }
    return {};
}

std::expected<void, std::uint32_t> delete_value(const RegistryKey& key, const std::string& name) {
    if (const LSTATUS status = RegDeleteValueW(key_of(key), win32::widen(name).c_str());
        status != ERROR_SUCCESS) {
        return std::unexpected(static_cast<std::uint32_t>(status));
    }
    return {};
}

} // namespace tamsel::os
