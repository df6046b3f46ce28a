// Any backup.json: either damaged, or a backup that the written file gives back.
#include "fuzz_check.h"
#include "lib/backup.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

using namespace tamsel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto backup = parse_backup({reinterpret_cast<const char*>(data), size});
    if (backup) {
        fuzz::require(parse_backup(render_backup(*backup)) == backup,
                      "the written file reads back as the same backup");
    }
    return 0;
}
