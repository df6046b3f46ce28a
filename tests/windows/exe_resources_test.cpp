// What Windows reads from tamsel-cursors.exe without running it: the version information that
// Explorer's properties show, the manifest and the icon.
#include "win32/wide.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <memory>
#include <string>
#include <vector>

namespace {

// The build knows the program by its Unix path; Wine maps the Unix root to drive Z:.
const std::wstring program_path = [] {
    std::wstring path = L"Z:" + tamsel::win32::widen(TAMSEL_PROGRAM);
    std::ranges::replace(path, L'/', L'\\');
    return path;
}();

std::vector<std::byte> version_block() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program_path.c_str(), &ignored);
    std::vector<std::byte> block(size);
    if (size == 0 || !GetFileVersionInfoW(program_path.c_str(), 0, size, block.data())) {
        block.clear();
    }
    return block;
}

TEST(ExeResources, FixedVersionIs1_0_2_0) {
    auto block = version_block();
    ASSERT_FALSE(block.empty()) << "no version information, error " << GetLastError();
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    ASSERT_GE(length, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xFEEF04BDu);
    EXPECT_EQ(fixed->dwFileVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileVersionLS, (2u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, (1u << 16) | 0u);
    EXPECT_EQ(fixed->dwProductVersionLS, (2u << 16) | 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST(ExeResources, VersionStringsNameProductAndMaker) {
    auto block = version_block();
    ASSERT_FALSE(block.empty()) << "no version information, error " << GetLastError();

    // The string table is found through the translation the file declares, as Explorer does.
    struct Translation {
        WORD language, code_page;
    }* translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    ASSERT_GE(length, sizeof(Translation));
    wchar_t table[32];
    std::swprintf(table, std::size(table), L"\\StringFileInfo\\%04x%04x\\", translation->language,
                  translation->code_page);

    const struct {
        const wchar_t* name;
        const wchar_t* expected;
    } strings[] = {
        {L"ProductName", L"Tamsel Cursors"},
        {L"FileDescription", L"Tamsel Cursors"},
        {L"CompanyName", L"TamselSoftware"},
        {L"FileVersion", L"1.0.2"},
        {L"ProductVersion", L"1.0.2"},
        {L"InternalName", L"tamsel-cursors"},
        {L"OriginalFilename", L"tamsel-cursors.exe"},
    };
    for (const auto& s : strings) {
        const std::wstring query = table + std::wstring(s.name);
        wchar_t* text = nullptr;
        UINT chars = 0;
        ASSERT_TRUE(
            VerQueryValueW(block.data(), query.c_str(), reinterpret_cast<void**>(&text), &chars))
            << query;
        EXPECT_EQ(std::wstring(text), s.expected) << query;
    }
}

struct FreeModule {
    void operator()(HMODULE m) const { FreeLibrary(m); }
};

TEST(ExeResources, CarriesManifestAndIconOne) {
    const std::unique_ptr<std::remove_pointer_t<HMODULE>, FreeModule> module(LoadLibraryExW(
        program_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE));
    ASSERT_TRUE(module) << "error " << GetLastError();

    const HRSRC manifest = FindResourceW(module.get(), MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_TRUE(manifest);
    const auto* text = static_cast<const char*>(LockResource(LoadResource(module.get(), manifest)));
    ASSERT_TRUE(text);
    const std::string manifest_text(text, SizeofResource(module.get(), manifest));
    EXPECT_TRUE(manifest_text.starts_with("<?xml")) << manifest_text;

    // Every size Windows asks for in the shell and the tray comes out of the one icon resource.
    for (const int size : {16, 32, 48, 256}) {
        const HANDLE icon =
            LoadImageW(module.get(), MAKEINTRESOURCEW(1), IMAGE_ICON, size, size, 0);
        EXPECT_TRUE(icon) << size << " px, error " << GetLastError();
        if (icon) {
            DestroyIcon(static_cast<HICON>(icon));
        }
    }
}

} // namespace
