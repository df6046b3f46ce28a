#include "lib/links.h"

#include <array>

#ifndef TAMSEL_WEB_HOST
#error "TAMSEL_WEB_HOST must be set by the build"
#endif
#ifndef TAMSEL_SUPPORT_EMAIL
#error "TAMSEL_SUPPORT_EMAIL must be set by the build"
#endif

namespace tamsel {

const std::string_view maker_web_host = TAMSEL_WEB_HOST;
const std::string_view support_email = TAMSEL_SUPPORT_EMAIL;

namespace {

struct LinkTarget {
    std::string_view kind;
    std::string_view address;
};

constexpr std::array LINK_TARGETS = {
    LinkTarget{"support", "mailto:" TAMSEL_SUPPORT_EMAIL "?subject=Tamsel%20Cursors"},
    LinkTarget{"receipt", "https://" TAMSEL_WEB_HOST "/purchase-terms"},
};
constexpr std::string_view product_page = "https://" TAMSEL_WEB_HOST "/products/tamsel-cursors";

} // namespace

std::string_view link_address(std::string_view which) {
    for (const LinkTarget& target : LINK_TARGETS) {
        if (which == target.kind)
            return target.address;
    }
    return product_page;
}

} // namespace tamsel
