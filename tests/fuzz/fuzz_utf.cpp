// Any bytes: every conversion gives valid UTF-8, and valid text survives the round trips.
#include "fuzz_check.h"
#include "logic/registry_text.h"
#include "logic/utf.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

using namespace tamsel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string repaired = utf16_to_utf8(utf8_to_utf16(bytes));
    fuzz::require(is_valid_utf8(repaired), "repaired text is valid UTF-8");
    fuzz::require(is_valid_utf8(bytes) == (repaired == bytes), "only broken text is changed");

    const std::string registry_text = decode_registry_text(std::span(data, size));
    fuzz::require(is_valid_utf8(registry_text), "registry text decodes to valid UTF-8");
    fuzz::require(decode_registry_text(encode_registry_text(registry_text)) == registry_text,
                  "decoded registry text is stored and read back unchanged");
    return 0;
}
