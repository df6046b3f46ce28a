#include "logic/error_text.h"

namespace tamsel {

namespace {

// The message without its trailing white space (Windows ends its messages with CR LF); a message
// that is only white space counts as none.
std::optional<std::string_view> trimmed(std::optional<std::string_view> message) {
    if (!message) {
        return std::nullopt;
    }
    const auto last = message->find_last_not_of(" \t\r\n\v\f");
    if (last == std::string_view::npos) {
        return std::nullopt;
    }
    return message->substr(0, last + 1);
}

std::string hex8(std::uint32_t n) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string out = "0x00000000";
    for (std::size_t i = out.size(); n != 0; n >>= 4) {
        out[--i] = digits[n & 0xF];
    }
    return out;
}

} // namespace

std::string os_error_text(std::optional<std::string_view> system_message, std::uint32_t code) {
    return std::string(trimmed(system_message).value_or("Unknown error")) + " (os error " +
           std::to_string(code) + ")";
}

std::uint32_t hresult_from_win32(std::uint32_t code) {
    // The macro tests the value as a signed HRESULT: anything <= 0 is passed through.
    if (static_cast<std::int32_t>(code) <= 0) {
        return code;
    }
    return (code & 0x0000FFFF) | (7u << 16) | 0x80000000u;
}

std::string hresult_error_text(std::optional<std::string_view> system_message,
                               std::uint32_t hresult) {
    const auto message = trimmed(system_message);
    if (!message) {
        return hex8(hresult);
    }
    return std::string(*message) + " (" + hex8(hresult) + ")";
}

} // namespace tamsel
