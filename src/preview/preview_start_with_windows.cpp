#include "preview/preview_start_with_windows.h"

#include "lib/os_error.h"

namespace tamsel::preview {

std::expected<void, std::string> PreviewStartWithWindows::check_fault() {
    if (const auto code = fault_.due())
        return std::unexpected(os_error_text(*code));
    return {};
}

std::expected<bool, std::string> PreviewStartWithWindows::is_enabled() {
    if (auto ok = check_fault(); !ok)
        return std::unexpected(ok.error());
    return registry_.is_enabled();
}

std::expected<void, std::string> PreviewStartWithWindows::enable() {
    if (auto ok = check_fault(); !ok)
        return ok;
    return registry_.enable();
}

std::expected<void, std::string> PreviewStartWithWindows::disable() {
    if (auto ok = check_fault(); !ok)
        return ok;
    return registry_.disable();
}

} // namespace tamsel::preview
