#pragma once
#include <string>

namespace tamsel {

// LOCALAPPDATA, or the temporary folder without it: where the program's per-user folders lie.
std::string per_user_base_folder();

// {base}\TamselSoftware\Tamsel Cursors. Touches no file.
std::string data_folder_path();

// {base}\rid.adozidevurorez.adavava, named for the application identifier: the web view's own
// data, beside the data folder and never inside it, which restore mode removes whole.
std::string web_view_data_folder();

} // namespace tamsel
