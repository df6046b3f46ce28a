// Every shipped cursor through the loaders Windows itself uses for a scheme.
#include "../unit/packs_cursor_files.h"
#include "lib/os.h"
#include "logic/utf.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using tamsel::test::read_ani;
using tamsel::test::read_cur;

std::wstring wide(const std::string& s) {
    const auto u16 = tamsel::utf8_to_utf16(s);
    return {u16.begin(), u16.end()};
}

// The source tree's packs folder, found upwards from the test program's own folder.
std::string packs_folder() {
    wchar_t buffer[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, buffer, MAX_PATH);
    std::u16string path(reinterpret_cast<const char16_t*>(buffer), n);
    std::string folder = tamsel::utf16_to_utf8(path);
    while (folder.find('\\') != std::string::npos) {
        folder.erase(folder.rfind('\\'));
        if (tamsel::os::attributes_readable(folder + "\\packs\\tamsel-glow\\scheme.json")) {
            return folder + "\\packs";
        }
    }
    return {};
}

std::vector<std::string> files(const std::string& pack, const char* ending) {
    std::vector<std::string> out;
    const auto names = tamsel::os::list_folder(pack).value();
    for (const auto& name : names) {
        if (name.ends_with(ending)) {
            out.push_back(name);
        }
    }
    return out;
}

struct Loaded {
    DWORD hot_x = 0, hot_y = 0;
    LONG width = 0, height = 0;
};

Loaded inspect(HCURSOR cursor) {
    ICONINFO info{};
    Loaded out;
    if (!GetIconInfo(cursor, &info)) {
        return out;
    }
    BITMAP bm{};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof bm, &bm);
    out = {info.xHotspot, info.yHotspot, bm.bmWidth, bm.bmHeight};
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return out;
}

class ShippedPacks : public testing::Test {
  protected:
    void SetUp() override {
        root = packs_folder();
        ASSERT_FALSE(root.empty()) << "packs folder not found above the test program";
        packs = tamsel::os::list_folder(root).value();
        ASSERT_EQ(packs.size(), 6u);
    }
    std::string root;
    std::vector<std::string> packs;
};

TEST_F(ShippedPacks, StaticCursorsLoadAtEverySizeWithTheirHotspot) {
    for (const auto& pack : packs) {
        const auto folder = root + "\\" + pack;
        for (const auto& name : files(folder, ".cur")) {
            const auto path = folder + "\\" + name;
            const auto images = read_cur(tamsel::os::read_file(path).value());
            ASSERT_TRUE(images.has_value()) << path;
            for (const auto& image : *images) {
                const int size = static_cast<int>(image.size);
                auto* cursor = static_cast<HCURSOR>(LoadImageW(
                    nullptr, wide(path).c_str(), IMAGE_CURSOR, size, size, LR_LOADFROMFILE));
                ASSERT_NE(cursor, nullptr) << path << " at " << size;
                const auto got = inspect(cursor);
                EXPECT_EQ(got.hot_x, image.hot_x) << path << " at " << size;
                EXPECT_EQ(got.hot_y, image.hot_y) << path << " at " << size;
                EXPECT_EQ(got.width, size) << path;
                DestroyCursor(cursor);
            }
        }
    }
}

TEST_F(ShippedPacks, AnimatedCursorsLoadWithTheirFramesAndRate) {
    using FrameInfo = HCURSOR(WINAPI*)(HCURSOR, DWORD, DWORD, DWORD*, DWORD*);
    const auto frame_info = reinterpret_cast<FrameInfo>(
        reinterpret_cast<void*>(GetProcAddress(LoadLibraryW(L"user32.dll"), "GetCursorFrameInfo")));
    ASSERT_NE(frame_info, nullptr);
    for (const auto& pack : packs) {
        const auto folder = root + "\\" + pack;
        for (const auto& name : files(folder, ".ani")) {
            const auto path = folder + "\\" + name;
            const auto ani = read_ani(tamsel::os::read_file(path).value());
            ASSERT_TRUE(ani.has_value()) << path;
            HCURSOR cursor = LoadCursorFromFileW(wide(path).c_str());
            ASSERT_NE(cursor, nullptr) << path;
            DWORD rate = 0, steps = 0;
            ASSERT_NE(frame_info(cursor, 0, 0, &rate, &steps), nullptr) << path;
            EXPECT_EQ(steps, ani->steps) << path;
            EXPECT_EQ(rate, ani->rates.empty() ? ani->default_rate : ani->rates[0]) << path;
            const auto got = inspect(cursor);
            EXPECT_EQ(got.hot_x, ani->icons[0][0].hot_x) << path;
            EXPECT_EQ(got.hot_y, ani->icons[0][0].hot_y) << path;
            DestroyCursor(cursor);
        }
    }
}

} // namespace
