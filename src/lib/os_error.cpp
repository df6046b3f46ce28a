#include "lib/os_error.h"

#include "lib/os.h"
#include "logic/error_text.h"

namespace tamsel {

std::string os_error_text(std::uint32_t code) {
    return os_error_text(os::system_message(code), code);
}

std::string hresult_error_text(std::uint32_t last_error) {
    const std::uint32_t hr = hresult_from_win32(last_error);
    return hresult_error_text(os::system_message(hr), hr);
}

} // namespace tamsel
