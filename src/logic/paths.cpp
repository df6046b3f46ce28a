#include "logic/paths.h"

namespace tamsel {

std::string join_path(std::string_view base, std::string_view component) {
    std::string path(base);
    if (!path.empty() && path.back() != '\\' && path.back() != '/') {
        path.push_back('\\');
    }
    path += component;
    return path;
}

std::string data_folder_in(std::string_view base) {
    return join_path(join_path(base, "TamselSoftware"), "Tamsel Cursors");
}

} // namespace tamsel
