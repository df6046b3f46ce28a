#include "logic/sizes.h"

namespace tamsel {

std::uint32_t nearest_size(std::uint32_t size) {
    std::uint32_t best = SIZE_STEPS.front();
    std::uint32_t best_distance = UINT32_MAX;
    for (const std::uint32_t step : SIZE_STEPS) {
        const std::uint32_t distance = size > step ? size - step : step - size;
        if (distance < best_distance) {
            best = step;
            best_distance = distance;
        }
    }
    return best;
}

std::uint32_t variant_size_for_dpi(std::uint32_t stored_size, std::uint32_t dpi) {
    const std::uint64_t effective_dpi = dpi < 96 ? 96 : dpi;
    // 64-bit: a 32-bit product overflows for large sizes or DPI values.
    const std::uint64_t needed = (std::uint64_t{stored_size} * effective_dpi + 95) / 96;
    for (const std::uint32_t step : SIZE_STEPS) {
        if (step >= needed) {
            return step;
        }
    }
    return SIZE_STEPS.back();
}

} // namespace tamsel
