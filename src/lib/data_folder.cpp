#include "lib/data_folder.h"

#include "lib/os.h"
#include "logic/paths.h"

namespace tamsel {

std::string data_folder_path() {
    // Taken as it is: an empty value counts as set and gives a folder relative to the current one.
    // Without a variable and without a temporary folder that relative folder is the last resort,
    // since the program needs somewhere to keep its files.
    const auto base = os::environment_variable("LOCALAPPDATA")
                          .or_else([] { return os::temp_folder(); })
                          .value_or("");
    return data_folder_in(base);
}

} // namespace tamsel
