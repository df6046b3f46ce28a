#pragma once
// The user's choices, kept in settings.json in the data folder.
#include "logic/json.h"

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

struct AppState;

struct Settings {
    std::optional<std::string>
        pack; // the applied pack's id; absent while the user's own cursors are in use
    std::uint32_t size = 32;
    bool sparkles = false;
    bool trail = false;
    std::optional<std::string> notice; // travels with command results only, never stored

    bool operator==(const Settings&) const = default;
};

// The file's text: six lines, keys pack, size, sparkles, trail, no line break at the end.
std::string render_settings_file(const Settings& s);
// nullopt when the text breaks any reading rule (the whole file then counts as missing).
std::optional<Settings> parse_settings_file(std::string_view text);
// Never fails: a missing or unreadable file gives the defaults.
Settings load_settings(const std::string& data_folder);
// Creates the data folder chain and writes the file whole; the error is the OS error text.
std::expected<void, std::string> save_settings(AppState& state);
// The compact form the page receives, with "notice" only when present.
json::Value settings_page_form(const Settings& s);

} // namespace tamsel
