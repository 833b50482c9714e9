// The ITF-14 fonts drawn by GDI as Windows programs draw text: ExtTextOutW at the top-left of the
// text cell, at 96 dpi and at the pixel size of a 600-dpi printer. The whole frame, top bearer
// bar included, must fall inside the cell that GetTextMetrics reports, so that neither a window
// nor Office clips it.
#include "itf_elements.h"
#include "itf_encoder.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Case {
    const wchar_t* family;
    const wchar_t* file;
    int pixelsPerEm;
    const char* name;
};

// 50.5 pt (module 0.495 mm) at 96 dpi and at 600 dpi; 24 pt at 96 dpi, where the hinting snaps
// the module to whole pixels.
const Case kCases[] = {
    {L"Barlab ITF-14", L"BarlabITF14.ttf", 67, "ITF14_96dpi"},
    {L"Barlab ITF-14", L"BarlabITF14.ttf", 421, "ITF14_600dpi"},
    {L"Barlab ITF-14", L"BarlabITF14.ttf", 32, "ITF14_24pt_96dpi"},
    {L"Barlab ITF-14 Text", L"BarlabITF14Text.ttf", 67, "ITF14Text_96dpi"},
    {L"Barlab ITF-14 Text", L"BarlabITF14Text.ttf", 421, "ITF14Text_600dpi"},
    {L"Barlab ITF-14 Text", L"BarlabITF14Text.ttf", 32, "ITF14Text_24pt_96dpi"},
    // The reduced families have an em of other units (2880): GDI must scale their cell alike.
    {L"Barlab ITF-14 BWR15", L"BarlabITF14BWR15.ttf", 67, "ITF14BWR15_96dpi"},
    {L"Barlab ITF-14 Text BWR15", L"BarlabITF14TextBWR15.ttf", 421, "ITF14TextBWR15_600dpi"},
};

// The fonts the build copies beside codbar.exe: ..\bin\ from this program's folder.
std::wstring FontPath(const wchar_t* file) {
    wchar_t self[MAX_PATH];
    const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path(self, n);
    path.resize(path.find_last_of(L"\\/"));
    path.resize(path.find_last_of(L"\\/") + 1);
    return path + L"bin\\" + file;
}

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class FontCell : public ::testing::TestWithParam<Case> {};

TEST_P(FontCell, TheWholeFrameFallsInsideTheTextCell) {
    const Case& c = GetParam();
    const std::wstring path = FontPath(c.file);
    ASSERT_GT(AddFontResourceExW(path.c_str(), FR_PRIVATE, nullptr), 0) << "cannot add the font";

    std::string digits = "1540014128876";
    const std::string code = itf::EncodeITF(digits, true);
    std::wstring text;
    for (const char ch : code) {
        text.push_back(static_cast<wchar_t>(static_cast<unsigned char>(ch)));
    }

    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    ReleaseDC(nullptr, screen);
    LOGFONTW lf{};
    lf.lfHeight = -c.pixelsPerEm;  // the em, as a point size gives it
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    wcscpy_s(lf.lfFaceName, c.family);
    HFONT font = CreateFontIndirectW(&lf);
    HGDIOBJ oldFont = SelectObject(dc, font);
    wchar_t face[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, face);
    EXPECT_STREQ(face, c.family) << "GDI took another font";
    TEXTMETRICW tm{};
    ASSERT_TRUE(GetTextMetricsW(dc, &tm));
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &extent));

    // Room all round the cell, so that ink outside it would show.
    const int margin = tm.tmHeight / 2 + 8;
    const int width = extent.cx + 2 * margin, height = tm.tmHeight + 2 * margin;
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(dc, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    ASSERT_NE(bitmap, nullptr);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, RGB(0, 0, 0));
    SetTextAlign(dc, TA_TOP | TA_LEFT);
    ASSERT_TRUE(ExtTextOutW(dc, margin, margin, 0, nullptr, text.c_str(),
                            static_cast<UINT>(text.size()), nullptr));
    GdiFlush();

    const auto* pixels = static_cast<const std::uint32_t*>(bits);
    auto ink = [&](int x, int y) { return (pixels[y * width + x] & 0xFF) < 128; };
    int firstRow = -1, lastRow = -1, fullRows = 0;
    bool inTopBearer = true;
    for (int y = 0; y < height; ++y) {
        bool any = false, full = true;
        for (int x = margin + 1; x < margin + extent.cx - 1; ++x) {
            any |= ink(x, y);
            full &= ink(x, y);
        }
        if (any) {
            if (firstRow < 0) {
                firstRow = y;
            }
            lastRow = y;
        }
        if (firstRow >= 0 && inTopBearer) {
            if (full) {
                ++fullRows;
            } else {
                inTopBearer = false;
            }
        }
    }
    ASSERT_GE(firstRow, 0) << "nothing drawn";
    EXPECT_GE(firstRow, margin) << "the top bearer sticks out above the cell";
    EXPECT_LT(lastRow, margin + tm.tmHeight) << "ink below the cell";
    const double module = c.pixelsPerEm / 36.0;
    EXPECT_NEAR(fullRows, itf::kBearerModules * module, 1.0 + module)
        << "the top bearer must be drawn whole, from its first row";

    SelectObject(dc, oldBitmap);
    DeleteObject(bitmap);
    SelectObject(dc, oldFont);
    DeleteObject(font);
    DeleteDC(dc);
    RemoveFontResourceExW(path.c_str(), FR_PRIVATE, nullptr);
}

INSTANTIATE_TEST_SUITE_P(Gdi, FontCell, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                             return param.param.name;
                         });

}  // namespace
