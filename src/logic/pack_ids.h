#pragma once
// Pack ids: the names of the pack folders, and the order in which the known packs are listed.
#include <array>
#include <cstddef>
#include <string_view>

namespace tamsel {

// 1 to 40 bytes, each a-z, 0-9 or '-'. Nothing else can name a folder below the packs folder, so
// an id never escapes it.
bool is_pack_id(std::string_view id);

inline constexpr std::array<std::string_view, 6> PACK_ORDER = {
    "tamsel-glow", "neon-arcade", "pixel-pop", "kawaii-paw", "midnight", "spooky",
};

// The position in PACK_ORDER, or pack_rank_unknown for any other id.
inline constexpr std::size_t pack_rank_unknown = 99;
std::size_t pack_rank(std::string_view id);

} // namespace tamsel
