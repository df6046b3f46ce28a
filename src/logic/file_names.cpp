#include "logic/file_names.h"

namespace tamsel {

std::string variant_file_name(std::string_view name, std::uint32_t size) {
    constexpr std::string_view ani = ".ani";
    if (!name.ends_with(ani)) {
        return std::string(name);
    }
    name.remove_suffix(ani.size());
    return std::string(name) + "-" + std::to_string(size) + std::string(ani);
}

bool is_bad_file_name(std::string_view name) {
    return name.find_first_of("/\\") != std::string_view::npos ||
           name.find("..") != std::string_view::npos;
}

} // namespace tamsel
