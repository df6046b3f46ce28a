#pragma once
#include "preview/preview_shell.h"

#include <expected>
#include <span>
#include <string>

namespace tamsel::preview {

// The preview's command line; the error is the usage text with what was wrong.
std::expected<PreviewOptions, std::string> parse_preview_options(std::span<char* const> args);

} // namespace tamsel::preview
