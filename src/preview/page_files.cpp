#include "preview/page_files.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <ranges>
#include <string>
#include <system_error>
#include <utility>

namespace tamsel::preview {

namespace fs = std::filesystem;

std::optional<fs::path> resolve_page_file(const fs::path& root, std::string_view request_path) {
    if (request_path.empty())
        request_path = "index.html";
    // Refused before the file system is asked: segments that climb or repeat, backslashes that a
    // Windows reader would take as separators, and NUL.
    fs::path relative;
    for (const auto part : std::views::split(request_path, '/')) {
        const std::string_view segment(part.begin(), part.end());
        if (segment.empty() || segment == "." || segment == ".." ||
            segment.find_first_of(std::string_view("\\\0", 2)) != std::string_view::npos)
            return std::nullopt;
        relative /= fs::path(std::string(segment));
    }

    std::error_code error;
    const fs::path base = fs::canonical(root, error);
    if (error)
        return std::nullopt;
    const fs::path file = fs::canonical(base / relative, error);
    if (error || !fs::is_regular_file(file, error))
        return std::nullopt;
    // A link inside the folder may still point out of it.
    const auto [outside, inside] = std::ranges::mismatch(base, file);
    if (outside != base.end())
        return std::nullopt;
    return file;
}

std::string_view mime_type(const fs::path& file) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 13> types{{
        {".html", "text/html; charset=utf-8"},
        {".js", "text/javascript; charset=utf-8"},
        {".css", "text/css; charset=utf-8"},
        {".json", "application/json"},
        {".map", "application/json"},
        {".txt", "text/plain; charset=utf-8"},
        {".png", "image/png"},
        {".gif", "image/gif"},
        {".jpg", "image/jpeg"},
        {".webp", "image/webp"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".woff2", "font/woff2"},
    }};
    std::string extension = file.extension().string();
    std::ranges::transform(extension, extension.begin(),
                           [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    const auto found =
        std::ranges::find(types, extension, &std::pair<std::string_view, std::string_view>::first);
    return found == types.end() ? "application/octet-stream" : found->second;
}

} // namespace tamsel::preview
