#pragma once
// Values of the simulated registry as Windows stores them, and their JSON form: readable where the
// bytes allow it ("text" for a string type, "dword" for a four-byte DWORD), "hex" otherwise, so
// that every value reads back byte for byte.
#include "logic/json.h"
#include "sim/sim.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace tamsel::preview {

inline constexpr std::uint32_t reg_binary = 3;

// UTF-16LE with its terminating NUL, as RegSetValueExW stores a string.
os::RegistryData registry_text(std::uint32_t type, std::string_view utf8);
os::RegistryData registry_dword(std::uint32_t number);
os::RegistryData registry_binary(std::vector<std::uint8_t> bytes);

json::Value registry_value_json(const os::RegistryData& data);
std::optional<os::RegistryData> registry_value_from_json(const json::Value& value);

// An object of values by name, or null for an absent key.
json::Value registry_key_json(const std::optional<sim::KeyValues>& key);
// nullopt when the JSON is neither null nor an object of valid values (an absent key is a value
// too, hence the nesting).
std::optional<std::optional<sim::KeyValues>> registry_key_from_json(const json::Value& value);

} // namespace tamsel::preview
