#pragma once
// UTF-16 exists only at the Windows boundary: text crosses it here.
#include "logic/utf.h"

#include <string>
#include <string_view>

namespace tamsel::win32 {

inline std::wstring widen(std::string_view utf8) {
    const auto units = utf8_to_utf16(utf8);
    return {units.begin(), units.end()};
}

inline std::string narrow(std::wstring_view wide) {
    return utf16_to_utf8(std::u16string(wide.begin(), wide.end()));
}

} // namespace tamsel::win32
