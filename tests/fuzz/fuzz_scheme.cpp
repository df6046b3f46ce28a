// Any scheme.json: read, or refused with a description at a real position.
#include "fuzz_check.h"
#include "lib/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tamsel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto scheme = parse_scheme_file({reinterpret_cast<const char*>(data), size});
    if (!scheme) {
        fuzz::require(!scheme.error().description.empty(), "a refusal has a description");
        fuzz::require(scheme.error().at.line >= 1 && scheme.error().at.column >= 1,
                      "positions count from 1");
    }
    return 0;
}
