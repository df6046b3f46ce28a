#pragma once
// The program's normal start on Windows: one instance, the shell with its web views, the setup
// step, then the event loop.
#include "logic/command_line.h"

#include <functional>
#include <string_view>

namespace tamsel::win32 {

// The exit status. A start that cannot go on reports why through `failed` and gives its status.
int run_program(const StartFlags& flags, const std::function<int(std::string_view)>& failed);

} // namespace tamsel::win32
