#pragma once

namespace tamsel {

// Whether a full-screen program is in front now, asked of the window manager on every call: the
// effects pause while it is.
bool foreground_is_fullscreen();

} // namespace tamsel
