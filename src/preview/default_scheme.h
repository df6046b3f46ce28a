#pragma once
#include "sim/sim.h"

namespace tamsel::preview {

// The cursor settings key of a fresh Windows 10 user: the "Windows Default" scheme.
sim::KeyValues windows_default_cursor_key();

} // namespace tamsel::preview
