#include "lib/os.h"
#include "win32/wide.h"

#include <memory>
#include <windows.h>

namespace tamsel::os {

namespace {

std::optional<std::string> message_of(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, HLOCAL (*)(HLOCAL)> owner(buffer, &LocalFree);
    if (length == 0) {
        return std::nullopt;
    }
    std::wstring_view text(buffer, length);
    // Messages end in CR LF (and sometimes a blank), which the error texts do not carry.
    const auto last = text.find_last_not_of(L" \t\r\n");
    return win32::narrow(text.substr(0, last == std::wstring_view::npos ? 0 : last + 1));
}

} // namespace

std::optional<std::string> system_message(std::uint32_t code) {
    if (auto message = message_of(code)) {
        return message;
    }
    // A Win32 code wrapped in an HRESULT has the message of the code itself.
    if ((code & 0xFFFF0000u) == 0x80070000u) {
        return message_of(code & 0xFFFFu);
    }
    return std::nullopt;
}

} // namespace tamsel::os
