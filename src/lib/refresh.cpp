#include "lib/refresh.h"

#include "lib/os.h"
#include "lib/os_error.h"

namespace tamsel {

namespace {
constexpr std::uint32_t spi_setcursorsize = 0x2029;
constexpr std::uint32_t spi_setcursors = 0x0057;
constexpr std::uint32_t spif_sendchange = 2;
} // namespace

std::expected<void, std::string> refresh_cursors(std::uint32_t size) {
    // The size goes in the pointer argument itself, as the call expects for this action.
    const auto sized = os::system_parameters_info(spi_setcursorsize, 0, size, spif_sendchange);
    // The reload is asked for even when the size was refused: the scheme matters more.
    const auto reloaded = os::system_parameters_info(spi_setcursors, 0, 0, spif_sendchange);
    if (!reloaded) {
        return std::unexpected("Windows did not reload the cursors: " +
                               hresult_error_text(reloaded.error()));
    }
    if (!sized) {
        return std::unexpected("Windows did not take the new pointer size: " +
                               hresult_error_text(sized.error()));
    }
    return {};
}

} // namespace tamsel
