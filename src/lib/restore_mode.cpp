#include "lib/restore_mode.h"

#include "lib/data_folder.h"
#include "lib/os.h"
#include "lib/restore.h"

namespace tamsel {

int run_restore_mode() {
    const std::string data_folder = data_folder_path();
    // After a failed restore (a damaged backup, a registry error) the folder keeps backup.json so
    // that the user can try again.
    if (restore_own_cursors(data_folder)) {
        // Clean-up after a successful restore: a folder that cannot be removed changes nothing.
        (void)os::remove_tree(data_folder);
    }
    return 0;
}

} // namespace tamsel
