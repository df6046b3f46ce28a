// Any settings.json: either counted as missing, or a record that the written file gives back.
#include "fuzz_check.h"
#include "lib/settings.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tamsel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto settings = parse_settings_file({reinterpret_cast<const char*>(data), size});
    if (settings) {
        fuzz::require(!settings->notice.has_value(), "a notice is never read from the file");
        fuzz::require(parse_settings_file(render_settings_file(*settings)) == settings,
                      "the written file reads back as the same record");
    }
    return 0;
}
