#include "lib/os.h"
#include "win32/system_function.h"

#include <windows.h>

namespace tamsel::os {

std::expected<void, std::uint32_t> system_parameters_info(std::uint32_t action,
                                                          std::uint32_t ui_param,
                                                          std::uintptr_t pv_param,
                                                          std::uint32_t win_ini) {
    if (!SystemParametersInfoW(action, ui_param, reinterpret_cast<void*>(pv_param), win_ini)) {
        return std::unexpected(GetLastError());
    }
    return {};
}

std::uint32_t system_dpi() {
    // GetDpiForSystem came with Windows 10 1607. LoadLibraryW, not GetModuleHandleW: an exe that
    // does not import user32 has no module handle for it.
    struct User32 {
        HMODULE module = LoadLibraryW(L"user32.dll");
        ~User32() {
            if (module != nullptr) {
                FreeLibrary(module);
            }
        }
    };
    using GetDpiForSystem = UINT(WINAPI*)();
    static const User32 user32;
    static const auto get_dpi_for_system =
        win32::system_function<GetDpiForSystem>(user32.module, "GetDpiForSystem");
    return get_dpi_for_system ? get_dpi_for_system() : 96;
}

} // namespace tamsel::os
