#pragma once
#include <expected>
#include <string>

namespace tamsel::preview {

// 128 random bits from /dev/urandom as 32 lower-case hex digits: the per-run path prefix that only
// the pages this preview opened know.
std::expected<std::string, std::string> random_secret();

} // namespace tamsel::preview
