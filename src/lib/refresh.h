#pragma once
#include <cstdint>
#include <expected>
#include <string>

namespace tamsel {

// Sets the pointer size, then makes Windows reload the cursor scheme, both broadcast.
std::expected<void, std::string> refresh_cursors(std::uint32_t size);

} // namespace tamsel
