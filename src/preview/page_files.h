#pragma once
// The page's own files, served from one folder and never from outside it.
#include <filesystem>
#include <optional>
#include <string_view>

namespace tamsel::preview {

// The file that a request path below the page prefix names ("" is index.html): nullopt for
// anything that is not a regular file inside `root` once links and dot segments are resolved.
std::optional<std::filesystem::path> resolve_page_file(const std::filesystem::path& root,
                                                       std::string_view request_path);

// The Content-Type for a file name; application/octet-stream when the extension is unknown.
std::string_view mime_type(const std::filesystem::path& file);

} // namespace tamsel::preview
