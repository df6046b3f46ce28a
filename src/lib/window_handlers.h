#pragma once
// What the program does when the user acts on its windows, its tray icon and its tray menu, or
// starts it a second time. Every shell calls these on its event-loop thread.
#include <array>
#include <cstdint>
#include <string_view>

namespace tamsel {

class Shell;

// Shows the main window, un-minimises it and gives it the focus; a missing window or a failing
// step is passed over.
void show_main_window(Shell& shell);

enum class CloseOutcome : std::uint8_t { proceed, cancelled };

// A close request of the window with that label. The main window closed while an effect is on is
// hidden instead, so that the effects go on from the tray; with both off the program exits.
// Other windows close as the shell does by default.
CloseOutcome on_close_requested(Shell& shell, std::string_view label);

// A later launch handed over its command line: whatever it asked, the running instance comes to
// the front.
void on_second_instance(Shell& shell);

// ---- Tray ----
struct TrayMenuItem {
    std::string_view id; // empty for a separator
    std::string_view text;
};
inline constexpr std::array<TrayMenuItem, 4> TRAY_MENU = {{
    {"open", "Open Tamsel Cursors"},
    {"restore", "Restore my cursors"},
    {"", ""},
    {"quit", "Quit (cursors stay applied)"},
}};
inline constexpr std::string_view TRAY_TOOLTIP = "Tamsel Cursors";

void on_tray_menu_item(Shell& shell, std::string_view id);

enum class MouseButton : std::uint8_t { left, right, middle };
enum class ButtonState : std::uint8_t { down, up };
// A click on the tray icon; only the release of the left button opens the main window (the right
// button's menu is the shell's own). A double click reaches here as its two releases.
void on_tray_click(Shell& shell, MouseButton button, ButtonState state);

} // namespace tamsel
