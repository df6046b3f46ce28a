#pragma once
// UTF-8 <-> UTF-16. The program keeps text as UTF-8; UTF-16 appears only at the Windows boundary.
#include <string>
#include <string_view>

namespace tamsel {

bool is_valid_utf8(std::string_view bytes);

// Invalid UTF-8 sequences become U+FFFD.
std::u16string utf8_to_utf16(std::string_view utf8);

// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view utf16);

} // namespace tamsel
