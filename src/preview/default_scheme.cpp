#include "preview/default_scheme.h"

#include "preview/registry_values.h"

#include <array>
#include <string>
#include <utility>

namespace tamsel::preview {

sim::KeyValues windows_default_cursor_key() {
    // Windows leaves Crosshair and IBeam empty: its built-in cursors serve them.
    static constexpr std::array<std::pair<const char*, const char*>, 17> roles{{
        {"Arrow", "aero_arrow.cur"},
        {"Help", "aero_helpsel.cur"},
        {"AppStarting", "aero_working.ani"},
        {"Wait", "aero_busy.ani"},
        {"Crosshair", ""},
        {"IBeam", ""},
        {"NWPen", "aero_pen.cur"},
        {"No", "aero_unavail.cur"},
        {"SizeNS", "aero_ns.cur"},
        {"SizeWE", "aero_ew.cur"},
        {"SizeNWSE", "aero_nwse.cur"},
        {"SizeNESW", "aero_nesw.cur"},
        {"SizeAll", "aero_move.cur"},
        {"UpArrow", "aero_up.cur"},
        {"Hand", "aero_link.cur"},
        {"Pin", "aero_pin.cur"},
        {"Person", "aero_person.cur"},
    }};
    sim::KeyValues key{
        {"", registry_text(os::reg_sz, "Windows Default")},
        {"Scheme Source", registry_dword(2)},
        {"CursorBaseSize", registry_dword(32)},
    };
    for (const auto& [role, file] : roles) {
        const std::string path = *file ? std::string("%SystemRoot%\\cursors\\") + file : "";
        key.emplace(role, registry_text(os::reg_expand_sz, path));
    }
    return key;
}

} // namespace tamsel::preview
