#pragma once
// The value names of the cursor settings key that make up a pointer scheme.
#include <array>
#include <string_view>

namespace tamsel {

// The seventeen cursor roles, in the order in which they are read, checked and written.
inline constexpr std::array<std::string_view, 17> CURSOR_ROLES = {
    "Arrow",   "Help",    "AppStarting", "Wait",   "Crosshair", "IBeam",
    "NWPen",   "No",      "SizeNS",      "SizeWE", "SizeNWSE",  "SizeNESW",
    "SizeAll", "UpArrow", "Hand",        "Pin",    "Person",
};

// Every value that is saved, written or restored: the roles, then the key's default value (the
// empty name, holding the scheme's display name), "Scheme Source" and "CursorBaseSize".
inline constexpr std::array<std::string_view, 20> SCHEME_VALUE_NAMES = {
    "Arrow", "Help",   "AppStarting", "Wait",     "Crosshair",     "IBeam",          "NWPen",
    "No",    "SizeNS", "SizeWE",      "SizeNWSE", "SizeNESW",      "SizeAll",        "UpArrow",
    "Hand",  "Pin",    "Person",      "",         "Scheme Source", "CursorBaseSize",
};

} // namespace tamsel
