#include "lib/os.h"
#include "win32/system_function.h"
#include "win32/wide.h"

#include <windows.h>

namespace tamsel::os {

std::optional<std::string> environment_variable(const std::string& name) {
    const auto wide_name = win32::widen(name);
    std::wstring value(64, L'\0');
    for (;;) {
        // A set but empty variable also returns 0: only the last error tells it from an unset one.
        SetLastError(ERROR_SUCCESS);
        const DWORD length = GetEnvironmentVariableW(wide_name.c_str(), value.data(),
                                                     static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        if (length < value.size()) {
            value.resize(length);
            return win32::narrow(value);
        }
        value.resize(length); // the size needed, with its NUL; the value may grow meanwhile
    }
}

std::optional<std::string> temp_folder() {
    using GetTempPath2 = DWORD(WINAPI*)(DWORD, LPWSTR);
    static const auto get_temp_path2 =
        win32::system_function<GetTempPath2>(GetModuleHandleW(L"kernel32.dll"), "GetTempPath2W");
    wchar_t buffer[MAX_PATH + 1];
    const DWORD length =
        get_temp_path2 ? get_temp_path2(MAX_PATH + 1, buffer) : GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0 || length >= MAX_PATH + 1) {
        return std::nullopt;
    }
    return win32::narrow(std::wstring_view(buffer, length));
}

} // namespace tamsel::os
