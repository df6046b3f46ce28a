#pragma once
// The forms in which Windows error codes reach the user.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

// "{message} (os error {code})", the message without its trailing white space. When the system has
// no message (or only white space) the text still names the code: "Unknown error (os error 317)".
std::string os_error_text(std::optional<std::string_view> system_message, std::uint32_t code);

// HRESULT_FROM_WIN32 as the Windows headers define it: 0 and values that already carry the
// severity bit pass unchanged, others become 0x8007xxxx from their low 16 bits.
std::uint32_t hresult_from_win32(std::uint32_t code);

// "{message} (0x8007059F)" with eight upper-case hex digits, or "0x8007059F" alone when the
// system has no message.
std::string hresult_error_text(std::optional<std::string_view> system_message,
                               std::uint32_t hresult);

} // namespace tamsel
