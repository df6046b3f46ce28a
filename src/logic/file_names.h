#pragma once
// The cursor file names of a pack's scheme.
#include <cstdint>
#include <string>
#include <string_view>

namespace tamsel {

// An animated cursor named "x.ani" is installed once per size step as "x-{size}.ani". Only the
// exact lower-case ending ".ani" counts; any other name is one file for every size.
std::string variant_file_name(std::string_view name, std::uint32_t size);

// A name that could reach outside the pack folder or its copy: it holds '/', '\' or "..".
bool is_bad_file_name(std::string_view name);

} // namespace tamsel
