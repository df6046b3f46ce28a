#pragma once
#include <cstdint>
#include <string>

namespace tamsel {

// "{system message} (os error {code})"
std::string os_error_text(std::uint32_t code);
// "{system message} (0x8007XXXX)", or the code alone when the system has no message.
std::string hresult_error_text(std::uint32_t last_error);

} // namespace tamsel
