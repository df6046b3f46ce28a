#pragma once
// Pointer sizes: the steps the program offers and the cursor files it picks for a display.
#include <array>
#include <cstdint>

namespace tamsel {

// Ascending; also the five positions of the size slider.
inline constexpr std::array<std::uint32_t, 5> SIZE_STEPS = {32, 48, 64, 96, 128};

// The step nearest to `size`; a tie goes to the smaller step.
std::uint32_t nearest_size(std::uint32_t size);

// The size of the cursor files to copy for a stored size on a display of `dpi`: the stored size
// scaled by dpi/96 and rounded up, then the first step at least that large, or the largest step.
// A DPI below 96 counts as 96.
std::uint32_t variant_size_for_dpi(std::uint32_t stored_size, std::uint32_t dpi);

} // namespace tamsel
