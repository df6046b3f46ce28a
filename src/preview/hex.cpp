#include "preview/hex.h"

#include <charconv>

namespace tamsel::preview {

std::string to_hex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string out;
    for (const std::uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0xf];
    }
    return out;
}

std::optional<std::vector<std::uint8_t>> from_hex(std::string_view digits) {
    if (digits.size() % 2 != 0)
        return std::nullopt;
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        std::uint8_t b = 0;
        const char* end = digits.data() + i + 2;
        const auto [ptr, ec] = std::from_chars(digits.data() + i, end, b, 16);
        if (ec != std::errc() || ptr != end)
            return std::nullopt;
        bytes.push_back(b);
    }
    return bytes;
}

} // namespace tamsel::preview
