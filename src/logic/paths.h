#pragma once
// Windows paths held as UTF-8 text.
#include <string>
#include <string_view>

namespace tamsel {

// `base`, the Windows separator '\', then `component`. A base that already ends in a separator
// ('\' or '/', as GetTempPathW reports it) gets no second one; an empty base gives `component`
// alone, a path relative to the current folder.
std::string join_path(std::string_view base, std::string_view component);

// The program's data folder below a base folder: {base}\TamselSoftware\Tamsel Cursors.
std::string data_folder_in(std::string_view base);

} // namespace tamsel
