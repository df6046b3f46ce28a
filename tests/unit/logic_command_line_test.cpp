#include "logic/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tamsel {
namespace {

struct FlagCase {
    const char* what;
    std::vector<std::string> arguments;
    StartFlags expected;
};

constexpr StartFlags none{};
constexpr StartFlags restore{.restore = true};
constexpr StartFlags minimized{.minimized = true};
constexpr StartFlags both{.restore = true, .minimized = true};

const FlagCase flag_cases[] = {
    {"no arguments", {}, none},
    {"restore alone", {"--restore"}, restore},
    {"minimized alone", {"--minimized"}, minimized},
    {"both, restore first", {"--restore", "--minimized"}, both},
    {"both, minimized first", {"--minimized", "--restore"}, both},
    {"flag after unknown arguments", {"C:\\some file.txt", "/x", "--restore"}, restore},
    {"unknown arguments around a flag", {"--help", "--minimized", "extra"}, minimized},
    {"repeated flag", {"--restore", "--restore"}, restore},
    {"other letter case", {"--Restore", "--RESTORE", "--Minimized"}, none},
    {"one dash", {"-restore", "-minimized"}, none},
    {"value attached", {"--restore=1", "--minimized=yes"}, none},
    {"trailing blank", {"--restore ", "--minimized "}, none},
    {"leading blank", {" --restore", " --minimized"}, none},
    {"prefix of a flag", {"--restor", "--minimize"}, none},
    {"flag with a suffix", {"--restored", "--minimizedx"}, none},
    {"British spelling", {"--minimised"}, none},
    {"empty argument", {""}, none},
};

TEST(CommandLine, RecognisesOnlyWholeExactFlags) {
    for (const auto& c : flag_cases) {
        const StartFlags got = scan_command_line(c.arguments);
        EXPECT_EQ(got.restore, c.expected.restore) << c.what;
        EXPECT_EQ(got.minimized, c.expected.minimized) << c.what;
    }
}

} // namespace
} // namespace tamsel
