#include "logic/pack_ids.h"

#include <algorithm>

namespace tamsel {

bool is_pack_id(std::string_view id) {
    const auto allowed = [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    };
    return !id.empty() && id.size() <= 40 && std::ranges::all_of(id, allowed);
}

std::size_t pack_rank(std::string_view id) {
    const auto it = std::ranges::find(PACK_ORDER, id);
    return it == PACK_ORDER.end() ? pack_rank_unknown
                                  : static_cast<std::size_t>(it - PACK_ORDER.begin());
}

} // namespace tamsel
