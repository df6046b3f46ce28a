#pragma once
// A failed property is a finding: print what broke and abort, so libFuzzer saves the input.
#include <cstdio>
#include <cstdlib>

namespace tamsel::fuzz {

inline void require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property broken: %s\n", property);
        std::abort();
    }
}

} // namespace tamsel::fuzz
