#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel::preview {

// Two lower-case digits per byte.
std::string to_hex(std::span<const std::uint8_t> bytes);
// Either case; nullopt for an odd count or a character that is not a hexadecimal digit.
std::optional<std::vector<std::uint8_t>> from_hex(std::string_view digits);

} // namespace tamsel::preview
