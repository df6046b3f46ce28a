#pragma once
// File operations fail with the OS error text of the code Windows gave.
#include "lib/os.h"
#include "logic/error_text.h"

#include <expected>
#include <string>
#include <windows.h>

namespace tamsel::win32 {

inline std::unexpected<std::string> failure(DWORD code) {
    return std::unexpected(os_error_text(os::system_message(code), code));
}

// GetLastError must be read before any other call can overwrite it.
inline std::unexpected<std::string> last_failure() {
    return failure(GetLastError());
}

} // namespace tamsel::win32
