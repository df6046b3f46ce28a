// Any text: the reader either refuses it at a real position or reads a document that both
// written forms give back unchanged.
#include "fuzz_check.h"
#include "logic/json.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

using namespace tamsel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto doc = json::parse(text);
    if (!doc) {
        const json::Position at = doc.error().at;
        fuzz::require(!doc.error().description.empty(), "a refusal has a description");
        fuzz::require(at.line >= 1 && at.column >= 1, "positions count from 1");
        fuzz::require(at.line <= size + 1 && at.column <= size + 1,
                      "the position lies in the text");
        return 0;
    }
    const std::string compact = json::write_compact(*doc);
    for (const std::string& written : {compact, json::write_pretty(*doc)}) {
        const auto back = json::parse(written);
        fuzz::require(back.has_value(), "written text reads back");
        fuzz::require(json::write_compact(*back) == compact,
                      "reading back gives the same document");
    }
    return 0;
}
