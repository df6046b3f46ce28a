// Any scheme.json: read, or refused with a description at a real position; what is read comes
// back the same from a file written with it.
#include "fuzz_check.h"
#include "lib/catalogue.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tamsel;

namespace {

std::string written(const SchemeFile& s) {
    std::vector<json::Member> scheme;
    for (const auto& [role, file] : s.scheme) {
        scheme.push_back({role, json::Value::from_string(file), {}});
    }
    return json::write_pretty(json::Value::object({{"name", json::Value::from_string(s.name), {}},
                                                   {"scheme", json::Value::object(scheme), {}}}));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto scheme = parse_scheme_file({reinterpret_cast<const char*>(data), size});
    if (!scheme) {
        fuzz::require(!scheme.error().description.empty(), "a refusal has a description");
        fuzz::require(scheme.error().at.line >= 1 && scheme.error().at.column >= 1,
                      "positions count from 1");
        return 0;
    }
    const auto again = parse_scheme_file(written(*scheme));
    fuzz::require(again && again->name == scheme->name && again->scheme == scheme->scheme,
                  "a scheme written out reads back the same");
    return 0;
}
