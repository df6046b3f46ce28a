#pragma once
// The outside addresses the page can ask the program to open.
#include <string_view>

namespace tamsel {

// Build settings (TAMSEL_WEB_HOST, TAMSEL_SUPPORT_EMAIL).
extern const std::string_view maker_web_host;
extern const std::string_view support_email;

// The address for a link kind, matched exactly; any other kind gives the product page.
std::string_view link_address(std::string_view which);

} // namespace tamsel
