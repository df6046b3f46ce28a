#include "lib/settings_commands.h"

#include "lib/app_state.h"
#include "lib/apply.h"
#include "logic/sizes.h"

#include <mutex>
#include <optional>

namespace tamsel {

std::expected<Settings, std::string> apply_pack_settings(AppState& state, std::string_view id,
                                                         std::uint32_t size) {
    auto notice = apply_pack(state, id, size);
    if (!notice)
        return std::unexpected(std::move(notice.error()));
    Settings answer = state.copy_settings();
    answer.notice = std::move(*notice);
    return answer;
}

Settings get_settings(AppState& state) {
    return state.copy_settings();
}

std::expected<Settings, std::string> set_size(AppState& state, std::uint32_t size) {
    std::optional<std::string> pack = state.copy_settings().pack;
    // The apply takes the apply lock and then the settings lock, so ours must be free here.
    if (pack)
        return apply_pack_settings(state, *pack, size);
    {
        std::lock_guard lock(state.settings_lock);
        state.settings.size = nearest_size(size);
    }
    if (auto saved = save_settings(state); !saved)
        return std::unexpected(std::move(saved.error()));
    return state.copy_settings();
}

std::expected<Settings, std::string> set_effects(AppState& state, bool sparkles, bool trail) {
    {
        std::lock_guard lock(state.settings_lock);
        state.settings.sparkles = sparkles;
        state.settings.trail = trail;
    }
    if (auto saved = save_settings(state); !saved)
        return std::unexpected(std::move(saved.error()));
    return state.copy_settings();
}

} // namespace tamsel
