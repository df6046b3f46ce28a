#pragma once
// The one state shared by the event-loop thread and the effects sampler.
// Lock order: apply_lock before settings_lock, never the other way round.
#include "lib/settings.h"

#include <mutex>
#include <string>

namespace tamsel {

struct AppState {
    AppState(std::string data_folder, std::string packs_folder, Settings settings)
        : data_folder(std::move(data_folder)), packs_folder(std::move(packs_folder)),
          settings(std::move(settings)) {}

    const std::string data_folder;
    const std::string packs_folder;

    std::mutex settings_lock; // guards `settings`; held only to read, change or render it
    Settings settings;

    std::mutex apply_lock; // makes applying a pack and restoring mutually exclusive

    // A copy of the stored record, taken under the settings lock.
    Settings copy_settings() {
        std::lock_guard lock(settings_lock);
        return settings;
    }
};

} // namespace tamsel
