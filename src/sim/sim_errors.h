#pragma once
// Linux failures told the way Windows tells them.
#include <cstdint>
#include <expected>
#include <string>

namespace tamsel::sim::detail {

// The Windows error code for an errno from a call on `linux_path`. A missing entry is "file not
// found" when its folder exists and "path not found" when the folder is missing too, as on Windows.
std::uint32_t windows_code(int error, const std::string& linux_path);

// Fails with the OS error text "{message} (os error {code})".
std::unexpected<std::string> failure(std::uint32_t code);
// Fails with the OS error text of an errno from a call on `linux_path`.
std::unexpected<std::string> errno_failure(int error, const std::string& linux_path);

// "\" separates components in the paths the program builds; Linux wants "/".
std::string linux_path(const std::string& windows_path);

} // namespace tamsel::sim::detail
