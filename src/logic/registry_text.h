#pragma once
// Text data of REG_SZ and REG_EXPAND_SZ values, as the registry stores it.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tamsel {

// The bytes as UTF-16LE units (an odd last byte is ignored), unpaired surrogates as U+FFFD, and
// every NUL at the end removed; a NUL inside the text stays. A value stored without its
// terminating NUL therefore reads the same as one stored with it.
std::string decode_registry_text(std::span<const std::uint8_t> bytes);

// The UTF-16LE units of the text followed by one NUL unit.
std::vector<std::uint8_t> encode_registry_text(std::string_view utf8);

} // namespace tamsel
