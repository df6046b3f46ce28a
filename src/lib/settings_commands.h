#pragma once
// The page commands of the settings store.
#include "lib/settings.h"

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace tamsel {

struct AppState;

// Applies the pack; on success a copy of the stored record carrying the apply's notice.
std::expected<Settings, std::string> apply_pack_settings(AppState& state, std::string_view id,
                                                         std::uint32_t size);
// A copy of the stored record (never carries a notice).
Settings get_settings(AppState& state);
// Re-applies the current pack at the new size, or only stores the nearest size step when none is
// applied.
std::expected<Settings, std::string> set_size(AppState& state, std::uint32_t size);
// The sampler sees the new switches at once, even when saving them fails.
std::expected<Settings, std::string> set_effects(AppState& state, bool sparkles, bool trail);

} // namespace tamsel
