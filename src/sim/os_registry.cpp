// The simulated HKEY_CURRENT_USER: keys and values compared without regard to case, values kept
// byte for byte with the spelling they were created with.
#include "lib/os.h"
#include "sim/sim_state.h"

#include <algorithm>

namespace tamsel::sim::detail {

namespace {

std::optional<KeyValues> key_at(const State& s, const std::string& path) {
    const auto it = s.keys.find(fold_case(path));
    if (it == s.keys.end()) {
        return std::nullopt;
    }
    return it->second;
}

// Called under the lock, right after a change: the hook sees every change in order.
void registry_changed(const State& s) {
    if (s.change_hook) {
        s.change_hook([&s](const std::string& path) { return key_at(s, path); });
    }
}

} // namespace

} // namespace tamsel::sim::detail

namespace tamsel::os {

namespace {

using sim::KeyValues;
using sim::Op;
using sim::detail::fold_case;
using sim::detail::injected_fault;
using sim::detail::registry_changed;
using sim::detail::State;
using sim::detail::with_state;

template <class T> using Outcome = std::expected<T, std::uint32_t>;

constexpr std::uint32_t error_file_not_found = 2;
constexpr std::uint32_t error_invalid_handle = 6;
constexpr std::uint32_t error_key_deleted = 1018;

KeyValues::iterator find_value(KeyValues& values, const std::string& name) {
    const auto folded = fold_case(name);
    return std::ranges::find_if(
        values, [&](const auto& entry) { return fold_case(entry.first) == folded; });
}

RegistryKey open_handle(State& s, const std::string& path) {
    const auto handle = s.next_handle++;
    s.open_handles.emplace(handle, fold_case(path));
    return RegistryKey(reinterpret_cast<void*>(handle));
}

// The values of the key behind an open handle, or the code Windows would give for the handle.
std::expected<KeyValues*, std::uint32_t> key_values(State& s, const RegistryKey& key) {
    const auto handle = s.open_handles.find(reinterpret_cast<std::uintptr_t>(key.handle()));
    if (handle == s.open_handles.end()) {
        return std::unexpected(error_invalid_handle);
    }
    const auto it = s.keys.find(handle->second);
    if (it == s.keys.end()) {
        return std::unexpected(error_key_deleted);
    }
    return &it->second;
}

enum class Access { Read, Change };

// Runs `f` under the lock on the values behind an open handle; the handle's error otherwise. A
// change that succeeds reaches the change hook before the lock is let go.
template <Access access, class F> auto on_key(const RegistryKey& key, F&& f) {
    using Result = decltype(f(std::declval<KeyValues&>()));
    return with_state([&](State& s) -> Result {
        const auto values = key_values(s, key);
        if (!values) {
            return std::unexpected(values.error());
        }
        Result result = f(**values);
        if (access == Access::Change && result) {
            registry_changed(s);
        }
        return result;
    });
}

} // namespace

RegistryKey::~RegistryKey() {
    if (handle_ != nullptr) {
        with_state(
            [this](State& s) { s.open_handles.erase(reinterpret_cast<std::uintptr_t>(handle_)); });
    }
}

std::expected<RegistryKey, std::uint32_t> open_key_for_reading(const std::string& path) {
    if (const auto code = injected_fault(Op::OpenKeyForReading)) {
        return std::unexpected(*code);
    }
    return with_state([&](State& s) -> std::expected<RegistryKey, std::uint32_t> {
        if (!s.keys.contains(fold_case(path))) {
            return std::unexpected(error_file_not_found);
        }
        return open_handle(s, path);
    });
}

std::expected<RegistryKey, std::uint32_t> create_key_for_writing(const std::string& path) {
    if (const auto code = injected_fault(Op::CreateKeyForWriting)) {
        return std::unexpected(*code);
    }
    return with_state([&](State& s) -> std::expected<RegistryKey, std::uint32_t> {
        if (s.keys.try_emplace(fold_case(path)).second) {
            registry_changed(s);
        }
        return open_handle(s, path);
    });
}

std::expected<RegistryData, std::uint32_t> query_value(const RegistryKey& key,
                                                       const std::string& name) {
    if (const auto code = injected_fault(Op::QueryValue)) {
        return std::unexpected(*code);
    }
    return on_key<Access::Read>(key, [&](KeyValues& values) -> Outcome<RegistryData> {
        const auto it = find_value(values, name);
        if (it == values.end()) {
            return std::unexpected(error_file_not_found);
        }
        return it->second;
    });
}

std::expected<void, std::uint32_t> set_value(const RegistryKey& key, const std::string& name,
                                             std::uint32_t type,
                                             std::span<const std::uint8_t> bytes) {
    if (const auto code = injected_fault(Op::SetValue)) {
        return std::unexpected(*code);
    }
    return on_key<Access::Change>(key, [&](KeyValues& values) -> Outcome<void> {
        RegistryData data{type, {bytes.begin(), bytes.end()}};
        if (const auto it = find_value(values, name); it != values.end()) {
            it->second = std::move(data);
        } else {
            values.emplace(name, std::move(data));
        }
        return {};
    });
}

std::expected<void, std::uint32_t> delete_value(const RegistryKey& key, const std::string& name) {
    if (const auto code = injected_fault(Op::DeleteValue)) {
        return std::unexpected(*code);
    }
    return on_key<Access::Change>(key, [&](KeyValues& values) -> Outcome<void> {
        const auto it = find_value(values, name);
        if (it == values.end()) {
            return std::unexpected(error_file_not_found);
        }
        values.erase(it);
        return {};
    });
}

} // namespace tamsel::os

namespace tamsel::sim {

using detail::fold_case;
using detail::State;
using detail::with_state;

std::optional<KeyValues> registry_key(const std::string& path) {
    return with_state([&](State& s) { return detail::key_at(s, path); });
}

void set_registry_key(const std::string& path, std::optional<KeyValues> values) {
    with_state([&](State& s) {
        if (values) {
            s.keys[fold_case(path)] = std::move(*values);
        } else {
            s.keys.erase(fold_case(path));
        }
        detail::registry_changed(s);
    });
}

void set_registry_change_hook(std::function<void(const KeyReader& key)> hook) {
    with_state([&](State& s) { s.change_hook = std::move(hook); });
}

int open_key_handles() {
    return with_state([](State& s) { return static_cast<int>(s.open_handles.size()); });
}

} // namespace tamsel::sim
