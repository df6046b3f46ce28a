#pragma once
// Linux failures told the way Windows tells them.
#include <cstdint>
#include <string>

namespace tamsel::sim::detail {

// The Windows error code for an errno from a call on `linux_path`. A missing entry is "file not
// found" when its folder exists and "path not found" when the folder is missing too, as on Windows.
std::uint32_t windows_code(int error, const std::string& linux_path);

// "{message} (os error {code})"
std::string os_error(std::uint32_t code);

// "\" separates components in the paths the program builds; Linux wants "/".
std::string linux_path(const std::string& windows_path);

} // namespace tamsel::sim::detail
