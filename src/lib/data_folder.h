#pragma once
#include <string>

namespace tamsel {

// {LOCALAPPDATA or the temporary folder}\TamselSoftware\Tamsel Cursors. Touches no file.
std::string data_folder_path();

} // namespace tamsel
