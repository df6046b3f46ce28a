#include "logic/command_line.h"

#include <algorithm>

namespace tamsel {

StartFlags scan_command_line(std::span<const std::string> arguments) {
    const auto given = [&](std::string_view flag) {
        return std::ranges::find(arguments, flag) != arguments.end();
    };
    return {.restore = given(restore_flag), .minimized = given(minimized_flag)};
}

} // namespace tamsel
