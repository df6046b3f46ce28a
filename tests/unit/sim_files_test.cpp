// The simulated file operations: Windows paths on the Linux disk, Windows codes and texts.
#include "lib/os.h"
#include "sim/sim.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <type_traits>

namespace os = tamsel::os;
namespace sim = tamsel::sim;
namespace fs = std::filesystem;

namespace {

class SimFiles : public testing::Test {
  protected:
    void SetUp() override {
        sim::reset();
        char pattern[] = "/tmp/tamsel-sim-files-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        root_ = pattern;
    }
    void TearDown() override {
        sim::reset();
        fs::remove_all(root_);
    }
    // The Windows form of a path below the test's folder.
    std::string at(const std::string& relative) const { return root_ + "\\" + relative; }
    std::vector<std::string> names(const std::string& folder = "") const {
        auto listed = os::list_folder(folder.empty() ? root_ : at(folder)).value();
        std::ranges::sort(listed);
        return listed;
    }

    std::string root_;
};

using Strings = std::vector<std::string>;

} // namespace

TEST_F(SimFiles, BackslashPathsReachTheLinuxFolders) {
    ASSERT_TRUE(os::create_folders(at("TamselSoftware\\Tamsel Cursors")));
    ASSERT_TRUE(os::write_file(at("TamselSoftware\\Tamsel Cursors\\settings.json"), "{}"));
    std::ifstream written(root_ + "/TamselSoftware/Tamsel Cursors/settings.json");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(written), {}), "{}");
}

TEST_F(SimFiles, FailuresCarryTheWindowsCodeAndText) {
    ASSERT_TRUE(os::write_file(at("file"), "x"));
    ASSERT_TRUE(os::create_folders(at("folder")));
    const auto as_void = [](const auto& result) -> std::expected<void, std::string> {
        if (!result) {
            if constexpr (std::is_same_v<decltype(result.error()), const os::ReadError&>) {
                return std::unexpected(result.error().text);
            } else {
                return std::unexpected(result.error());
            }
        }
        return {};
    };
    const std::string not_found = "The system cannot find the file specified. (os error 2)";
    const std::string no_path = "The system cannot find the path specified. (os error 3)";
    const std::string denied = "Access is denied. (os error 5)";
    struct Case {
        const char* what;
        std::expected<void, std::string> result;
        std::string error;
    };
    const Case cases[] = {
        {"read a missing file", as_void(os::read_file(at("absent"))), not_found},
        {"read in a missing folder", as_void(os::read_file(at("none\\absent"))), no_path},
        {"read a folder", as_void(os::read_file(at("folder"))), denied},
        {"write in a missing folder", os::write_file(at("none\\file"), "x"), no_path},
        {"write over a folder", os::write_file(at("folder"), "x"), denied},
        {"copy a missing file", os::copy_file(at("absent"), at("copy")), not_found},
        {"copy into a missing folder", os::copy_file(at("file"), at("none\\copy")), no_path},
        {"remove a missing file", os::remove_file(at("absent")), not_found},
        {"remove a folder as a file", os::remove_file(at("folder")), denied},
        {"remove a missing tree", os::remove_tree(at("absent")), not_found},
        {"remove a file as a tree", os::remove_tree(at("file")),
         "The directory name is invalid. (os error 267)"},
        {"list a missing folder", as_void(os::list_folder(at("absent"))), no_path},
        {"create a folder where a file is", os::create_folders(at("file")),
         "Cannot create a file when that file already exists. (os error 183)"},
        {"create below a file", os::create_folders(at("file\\sub")), no_path},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.result);
        EXPECT_EQ(c.result.error(), c.error);
    }
    EXPECT_EQ(os::read_file(at("file")), "x");
    EXPECT_EQ(names(), (Strings{"file", "folder"}));
}

TEST_F(SimFiles, WriteReplacesWholeOrLeavesTheOldFile) {
    const auto file = at("backup.json");
    ASSERT_TRUE(os::write_file(file, std::string("old\0content", 11)));
    ASSERT_TRUE(os::write_file(file, "new"));
    EXPECT_EQ(os::read_file(file), "new");

    sim::fail(sim::Op::WriteFile, sim::error_disk_full);
    const auto failed = os::write_file(file, "lost");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error(), "There is not enough space on the disk. (os error 112)");
    EXPECT_EQ(os::read_file(file), "new");
    EXPECT_EQ(names(), Strings{"backup.json"});
}

TEST_F(SimFiles, CopyReplacesAndTreeRemovalTakesEverythingBelow) {
    ASSERT_TRUE(os::create_folders(at("packs\\midnight\\deeper")));
    ASSERT_TRUE(os::write_file(at("arrow.ani"), "new"));
    ASSERT_TRUE(os::write_file(at("packs\\midnight\\arrow-32.ani"), "older and longer"));
    ASSERT_TRUE(os::copy_file(at("arrow.ani"), at("packs\\midnight\\arrow-32.ani")));
    EXPECT_EQ(os::read_file(at("packs\\midnight\\arrow-32.ani")), "new");
    ASSERT_TRUE(os::write_file(at("packs\\midnight\\deeper\\x"), "x"));

    ASSERT_TRUE(os::remove_tree(at("packs")));
    EXPECT_FALSE(os::attributes_readable(at("packs")));
    EXPECT_TRUE(os::attributes_readable(at("arrow.ani")));
    EXPECT_EQ(names(), Strings{"arrow.ani"});
}

TEST_F(SimFiles, ListingShowsEntriesOnlyWithUtf8Names) {
    ASSERT_TRUE(os::create_folders(at("sub\\")));
    ASSERT_TRUE(os::write_file(at("Zo\xc3\xab.cur"), ""));
    std::ofstream(root_ + "/bad\xff.cur").put('x');
    EXPECT_EQ(names(), (Strings{"Zo\xc3\xab.cur", "bad\xef\xbf\xbd.cur", "sub"}));
    EXPECT_EQ(names("sub"), Strings{});
}

TEST_F(SimFiles, EveryOperationCanBeMadeToFailOnce) {
    ASSERT_TRUE(os::write_file(at("file"), "x"));
    struct Case {
        sim::Op op;
        std::function<bool()> call; // true when the call succeeded
    };
    const Case cases[] = {
        {sim::Op::CreateFolders, [&] { return os::create_folders(at("made")).has_value(); }},
        {sim::Op::ReadFile, [&] { return os::read_file(at("file")).has_value(); }},
        {sim::Op::WriteFile, [&] { return os::write_file(at("file"), "x").has_value(); }},
        {sim::Op::CopyFile, [&] { return os::copy_file(at("file"), at("copy")).has_value(); }},
        {sim::Op::RemoveFile,
         [&] { return os::write_file(at("gone"), "") && os::remove_file(at("gone")); }},
        {sim::Op::RemoveTree,
         [&] { return os::create_folders(at("gone\\x")) && os::remove_tree(at("gone")); }},
        {sim::Op::ListFolder, [&] { return os::list_folder(root_).has_value(); }},
        {sim::Op::Attributes, [&] { return os::attributes_readable(at("file")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.op));
        const unsigned before = sim::calls(c.op);
        sim::fail(c.op, sim::error_sharing_violation, 1);
        EXPECT_TRUE(c.call()) << "the skipped call";
        EXPECT_FALSE(c.call()) << "the failing call";
        EXPECT_TRUE(c.call()) << "after the fault";
        EXPECT_EQ(sim::calls(c.op), before + 3);
    }
}
