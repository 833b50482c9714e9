// What the built program carries: its version record, its icon at both sizes and its manifest,
// read from codbar.exe with the Windows API as Explorer and the loader read them.
#include <windows.h>

#include <shellapi.h>

#include <gtest/gtest.h>

#include <algorithm>

#include <string>
#include <vector>

#include "resource_ids.h"
#include "ui_driver.h"

namespace codbar::testing {
namespace {

// The tests read codbar.exe from disk in two ways, and none of them starts it. The version
// functions take the file's path and copy the record into a buffer, which the helpers then search.
// The ProgramModule fixture instead maps the file for each test and hands out raw resource bytes
// by name and type. In both cases a missing item comes back as an empty or marker value, so the
// failure shows up in the test's own assertion.
std::wstring ProgramPath() { return PathOfUserFile(L"codbar.exe"); }

// An empty vector stands for both failures: no record at all (size 0) and a record that could not
// be read.
std::vector<BYTE> VersionRecord() {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(ProgramPath().c_str(), &ignored);
    std::vector<BYTE> data(size);
    if (size == 0 || !GetFileVersionInfoW(ProgramPath().c_str(), 0, size, data.data())) {
        data.clear();
    }
    return data;
}

// The value found points into `record`, and the return copies it out. The table name joins
// language 040C and code page 04B0, which is 1200 in decimal. The "(missing)" marker makes a
// failed lookup show up plainly in the comparison.
std::wstring VersionString(std::vector<BYTE>& record, const wchar_t* name) {
    void* value = nullptr;
    UINT length = 0;
    const std::wstring path = std::wstring(L"\\StringFileInfo\\040C04B0\\") + name;
    if (!VerQueryValueW(record.data(), path.c_str(), &value, &length) || length == 0) {
        return L"(missing)";
    }
    return static_cast<const wchar_t*>(value);
}

TEST(ProgramResources, VersionRecordIs2Point00InFrench) {
    std::vector<BYTE> record = VersionRecord();
    ASSERT_FALSE(record.empty()) << "no version record in codbar.exe";

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The high word is the major version and the low word the minor: MAKELONG(0, 2) is 0x00020000,
    // that is 2.0.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 2));
    EXPECT_EQ(fixed->dwProductVersionLS, 0u);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    struct Translation {
        WORD language;
        WORD codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &length));
    // The length is in bytes and one entry takes 4. A longer list passes too, but only its first
    // entry is checked.
    ASSERT_GE(length, sizeof(Translation));
    EXPECT_EQ(translation->language, 0x040C) << "French";
    EXPECT_EQ(translation->codePage, 1200) << "Unicode, as in the table name 040C04B0";

    EXPECT_EQ(VersionString(record, L"FileVersion"), L"2.00");
    EXPECT_EQ(VersionString(record, L"ProductVersion"), L"2.00");
    EXPECT_EQ(VersionString(record, L"FileDescription"),
              L"Codes barre 2 de 5 entrelacé / 2 of 5 interleaved barcodes");
}

class ProgramModule : public ::testing::Test {
  protected:
    void SetUp() override {
        // Loaded as data, the program's code does not run, yet the resource functions accept the
        // handle.
        module_ = LoadLibraryExW(ProgramPath().c_str(), nullptr,
                                 LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
        ASSERT_NE(module_, nullptr);
    }
    void TearDown() override { FreeLibrary(module_); }

    // Returns a copy of the bytes, or an empty string if the resource is not found. The explicit
    // size matters because binary resources contain zero bytes.
    std::string Resource(LPCWSTR name, LPCWSTR type) const {
        HRSRC found = FindResourceW(module_, name, type);
        if (!found)
            return {};
        const auto* data = static_cast<const char*>(LockResource(LoadResource(module_, found)));
        return std::string(data, SizeofResource(module_, found));
    }

    HMODULE module_ = nullptr;
};

#pragma pack(push, 2)
// The fields add up to 14 bytes. Default alignment would pad the struct to 16, breaking both the
// size check and the step from entry to entry.
struct IconDirectoryEntry {
    BYTE width;
    BYTE height;
    BYTE colorCount;
    BYTE reserved;
    WORD planes;
    WORD bitCount;
    DWORD bytesInResource;
    WORD id;
};
#pragma pack(pop)

TEST_F(ProgramModule, IconHas16ColourImagesAt32And16Pixels) {
    const std::string group = Resource(MAKEINTRESOURCEW(IDI_CODBAR), RT_GROUP_ICON);
    ASSERT_GE(group.size(), 6u);
    // The header is three WORDs, with the image count in the third, at offset 4. Two images make 6
    // + 2 * 14 = 34 bytes.
    const WORD count = *reinterpret_cast<const WORD*>(group.data() + 4);
    ASSERT_EQ(group.size(), 6u + count * sizeof(IconDirectoryEntry));
    std::vector<int> sizes;
    for (WORD i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const IconDirectoryEntry*>(
            group.data() + 6 + i * sizeof(IconDirectoryEntry));
        sizes.push_back(entry->width);
        EXPECT_EQ(entry->width, entry->height);
        EXPECT_EQ(entry->bitCount, 4) << "16 colours";

        // Each image loads as an icon of its own size.
        const std::string image = Resource(MAKEINTRESOURCEW(entry->id), RT_ICON);
        HICON icon = CreateIconFromResourceEx(
            reinterpret_cast<PBYTE>(const_cast<char*>(image.data())),
            static_cast<DWORD>(image.size()), TRUE, 0x00030000, entry->width, entry->height, 0);
        ASSERT_NE(icon, nullptr);
        ICONINFO info{};
        // GetIconInfo creates new bitmaps that the caller must delete, separately from the icon.
        // The colour one is null for a black and white icon.
        ASSERT_TRUE(GetIconInfo(icon, &info));
        BITMAP mask{};
        GetObjectW(info.hbmMask, sizeof(mask), &mask);
        EXPECT_EQ(mask.bmWidth, entry->width);
        DeleteObject(info.hbmMask);
        if (info.hbmColor)
            DeleteObject(info.hbmColor);
        DestroyIcon(icon);
    }
    // Sorting makes the order of the directory irrelevant, while an extra or missing size still
    // fails.
    std::sort(sizes.begin(), sizes.end());
    EXPECT_EQ(sizes, (std::vector<int>{16, 32}));

    // Explorer shows the program with this icon: it is the first icon group of the file.
    HICON large = nullptr;
    HICON small = nullptr;
    // The count covers both handles: one large icon plus one small one gives 2.
    EXPECT_EQ(ExtractIconExW(ProgramPath().c_str(), 0, &large, &small, 1), 2u);
    if (large)
        DestroyIcon(large);
    if (small)
        DestroyIcon(small);
}

TEST_F(ProgramModule, ManifestAsksForVisualStylesPerMonitorDpiAndNoElevation) {
    // ID 1 is where Windows looks for a program's manifest. The searches below are literal, so
    // attribute order, spacing and quotes must match exactly.
    const std::string manifest = Resource(MAKEINTRESOURCEW(1), RT_MANIFEST);
    ASSERT_FALSE(manifest.empty());
    EXPECT_NE(manifest.find("name=\"Microsoft.Windows.Common-Controls\" version=\"6.0.0.0\""),
              std::string::npos);
    EXPECT_NE(manifest.find("PerMonitorV2"), std::string::npos);
    EXPECT_NE(manifest.find("level=\"asInvoker\""), std::string::npos);
}

TEST_F(ProgramModule, CarriesTheLinkCursor) {
    EXPECT_FALSE(Resource(MAKEINTRESOURCEW(IDC_LINK_HAND), RT_GROUP_CURSOR).empty());
}

}  // namespace
}  // namespace codbar::testing
