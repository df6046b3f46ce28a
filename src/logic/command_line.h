#pragma once
// The two start-up flags. Each counts only as a whole argument spelled exactly so: a different
// letter case or anything attached leaves it unrecognised, and every other argument is ignored.
#include <span>
#include <string>
#include <string_view>

namespace tamsel {

inline constexpr std::string_view restore_flag = "--restore";
inline constexpr std::string_view minimized_flag = "--minimized";

struct StartFlags {
    bool restore = false;   // restore the user's cursors, clear the data folder, end
    bool minimized = false; // normal start with the main window kept hidden in the tray
    bool operator==(const StartFlags&) const = default;
};

// The arguments after the program name, as UTF-8.
StartFlags scan_command_line(std::span<const std::string> arguments);

} // namespace tamsel
