#include "logic/registry_text.h"
#include "logic/utf.h"

namespace tamsel {

std::string decode_registry_text(std::span<const std::uint8_t> bytes) {
    std::u16string units(bytes.size() / 2, u'\0');
    for (std::size_t i = 0; i < units.size(); ++i) {
        units[i] = static_cast<char16_t>(bytes[2 * i] | (bytes[2 * i + 1] << 8));
    }
    std::string text = utf16_to_utf8(units);
    text.erase(text.find_last_not_of('\0') + 1);
    return text;
}

std::vector<std::uint8_t> encode_registry_text(std::string_view utf8) {
    std::u16string units = utf8_to_utf16(utf8);
    units.push_back(u'\0');
    std::vector<std::uint8_t> bytes;
    bytes.reserve(units.size() * 2);
    for (const char16_t u : units) {
        bytes.push_back(static_cast<std::uint8_t>(u & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(u >> 8));
    }
    return bytes;
}

} // namespace tamsel
