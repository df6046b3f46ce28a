#pragma once

namespace tamsel {

// Start-up with "--restore": puts the user's own cursors back and, when that worked, removes the
// whole data folder. Nothing is reported; the returned exit status is always 0.
int run_restore_mode();

} // namespace tamsel
