#pragma once
// The host side of the page's commands.
#include "logic/json.h"

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace tamsel {

class Shell;

// The encoded answer, or the rejection's error text.
using CommandResult = std::expected<json::Value, std::string>;

// nullopt when `name` is not one of the program's commands: the shell then refuses the call
// with its own text and nothing runs.
std::optional<CommandResult> handle_command(Shell& shell, std::string_view name,
                                            const json::Value& args);

} // namespace tamsel
