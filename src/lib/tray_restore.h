#pragma once

namespace tamsel {

class Shell;

// The tray's "Restore my cursors": restores, clears the applied pack and saves, all silently, then
// tells the main page to reload its settings, whatever the restore gave.
void tray_restore(Shell& shell);

} // namespace tamsel
