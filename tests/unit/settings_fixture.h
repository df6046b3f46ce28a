#pragma once
// A clean simulated Windows layer and a fresh folder under /tmp for each test; the data folder
// inside it does not exist yet.
#include "lib/app_state.h"
#include "sim/sim.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <stdlib.h> // mkdtemp
#include <string>

namespace tamsel {

// Readable failure messages for records.
inline void PrintTo(const Settings& s, std::ostream* out) {
    *out << "{pack " << (s.pack ? '"' + *s.pack + '"' : std::string("absent")) << ", size "
         << s.size << ", sparkles " << s.sparkles << ", trail " << s.trail << ", notice "
         << (s.notice ? '"' + *s.notice + '"' : std::string("absent")) << "}";
}

} // namespace tamsel

namespace tamsel::test {

class TempFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        sim::reset();
        std::string pattern = "/tmp/tamsel-settings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(root_); }

    // Program paths are in Windows form.
    std::string data_folder() const { return root_.string() + "\\data\\Tamsel Cursors"; }
    std::string packs_folder() const { return root_.string() + "\\packs"; }
    std::filesystem::path data_path(const std::string& file) const {
        return root_ / "data" / "Tamsel Cursors" / file;
    }
    std::filesystem::path packs_path(const std::string& file) const {
        return root_ / "packs" / file;
    }

    std::shared_ptr<AppState> make_state(Settings settings = {}) const {
        return std::make_shared<AppState>(data_folder(), packs_folder(), std::move(settings));
    }

    static void write(const std::filesystem::path& path, std::string_view bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // nullopt when there is no such file.
    static std::optional<std::string> read(const std::filesystem::path& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return std::nullopt;
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::optional<std::string> settings_file() const { return read(data_path("settings.json")); }

    std::filesystem::path root_;
};

} // namespace tamsel::test
