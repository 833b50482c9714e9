#include "barcode_picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "digit_outline.h"
#include "itf14_gs1.h"
#include "png_writer.h"
#include "raster.h"
#include "symbol_layout.h"

namespace codbar {
namespace {

constexpr double kMmPerInch = 25.4;

// The metafile's logical unit: a micrometre, so that every edge of a module of 0.33 or
// 0.495 mm falls on a whole unit.
constexpr double kUnitsPerMm = 1000;

constexpr double kMaxUnits = std::numeric_limits<int>::max() / 2;

// Bitmaps stop at 32,767 pixels across, the widest that 16-bit GDI coordinates reach and 450
// digits at 8 dots a module: a copy then takes a few tens of megabytes at most, whatever the
// input; a longer symbol is copied as a metafile and text only.
constexpr double kMaxBitmapWidth = 32767;

int Units(double modules, double moduleMm) {
    return static_cast<int>(std::lround(modules * moduleMm * kUnitsPerMm));
}

// Fills the rectangles in one record. A polygon fills exactly the pixels between its edges on
// any device; Rectangle() with no pen would leave out one device pixel on the right and bottom,
// a quarter of a narrow bar at 300 dpi.
void FillRectangles(HDC dc, const std::vector<RECT>& rects) {
    std::vector<POINT> corners;
    corners.reserve(4 * rects.size());
    for (const RECT& r : rects) {
        corners.insert(
            corners.end(),
            {{r.left, r.top}, {r.right, r.top}, {r.right, r.bottom}, {r.left, r.bottom}});
    }
    const std::vector<INT> counts(rects.size(), 4);
    PolyPolygon(dc, corners.data(), counts.data(), static_cast<int>(counts.size()));
}

// The clear text as one path of the digits' outlines, filled with the nonzero rule as the
// outlines ask (WINDING is the metafile's fill mode).
void FillDigits(HDC dc, const itf::SymbolLayout& layout) {
    if (layout.digits.empty()) {
        return;
    }
    const double moduleMm = layout.moduleMm;
    BeginPath(dc);
    for (const itf::LayoutDigit& digit : layout.digits) {
        const auto at = [&](const itf::ocrb::OutlinePoint& p) {
            return POINT{Units(digit.x + p.x * layout.digitScale, moduleMm),
                         Units(digit.baseline - p.y * layout.digitScale, moduleMm)};
        };
        for (const itf::ocrb::OutlineCommand& c : itf::ocrb::DigitOutline(digit.digit)) {
            switch (c.kind) {
                case itf::ocrb::OutlineCommand::kMove: {
                    const POINT p = at(c.points[0]);
                    MoveToEx(dc, p.x, p.y, nullptr);
                    break;
                }
                case itf::ocrb::OutlineCommand::kLine: {
                    const POINT p = at(c.points[0]);
                    LineTo(dc, p.x, p.y);
                    break;
                }
                case itf::ocrb::OutlineCommand::kCubic: {
                    const POINT curve[3] = {at(c.points[0]), at(c.points[1]), at(c.points[2])};
                    PolyBezierTo(dc, curve, 3);
                    break;
                }
                case itf::ocrb::OutlineCommand::kClose:
                    CloseFigure(dc);
                    break;
            }
        }
    }
    EndPath(dc);
    FillPath(dc);
}

UniqueEnhMetaFile DrawMetafile(std::string_view digits, const itf::SymbolLayout& layout) {
    const double moduleMm = layout.moduleMm;
    // Coordinates are 32-bit: a symbol over two kilometres wide (some 700,000 digits) has none.
    if (std::max(layout.width, layout.height) * moduleMm * kUnitsPerMm > kMaxUnits) {
        return UniqueEnhMetaFile();
    }
    const int width = Units(layout.width, moduleMm);
    const int height = Units(layout.height, moduleMm);
    // The frame, in 0.01 mm, is the size the picture is pasted at.
    const RECT frame{0, 0, static_cast<LONG>(std::lround(width / (kUnitsPerMm / 100))),
                     static_cast<LONG>(std::lround(height / (kUnitsPerMm / 100)))};
    // The program's name and the picture's title, each ended by a null, then one more.
    std::wstring description = L"Codbar";
    description += L'\0';
    description +=
        (layout.digits.empty() ? L"ITF " : L"ITF-14 ") + std::wstring(digits.begin(), digits.end());
    description += L'\0';
    HDC dc = CreateEnhMetaFileW(nullptr, nullptr, &frame, description.c_str());
    if (!dc) {
        return UniqueEnhMetaFile();
    }
    // Logical units of a micrometre on the reference device (the screen), whatever its pixels.
    SetMapMode(dc, MM_ANISOTROPIC);
    SetWindowExtEx(dc, GetDeviceCaps(dc, HORZSIZE) * static_cast<int>(kUnitsPerMm),
                   GetDeviceCaps(dc, VERTSIZE) * static_cast<int>(kUnitsPerMm), nullptr);
    SetViewportExtEx(dc, GetDeviceCaps(dc, HORZRES), GetDeviceCaps(dc, VERTRES), nullptr);
    SetPolyFillMode(dc, WINDING);
    SelectObject(dc, GetStockObject(NULL_PEN));

    // White under the quiet zones, so that they stay light on a coloured slide or page.
    SelectObject(dc, GetStockObject(WHITE_BRUSH));
    FillRectangles(dc, {RECT{0, 0, width, height}});

    // The bars, and the bearers of a framed style.
    std::vector<RECT> dark;
    for (const auto* rects : {&layout.bars, &layout.bearers}) {
        for (const itf::LayoutRect& r : *rects) {
            dark.push_back(RECT{Units(r.x, moduleMm), Units(r.y, moduleMm),
                                Units(r.x + r.width, moduleMm), Units(r.y + r.height, moduleMm)});
        }
    }
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    FillRectangles(dc, dark);
    FillDigits(dc, layout);
    return UniqueEnhMetaFile(CloseEnhMetaFile(dc));
}

// A packed DIB of the raster: 1 bit a pixel, palette white then black, rows bottom-up; a pixel
// darker than middle grey is black, as in the 1-bit PNG.
std::vector<std::uint8_t> PackDib(const itf::Raster& raster, LONG pixelsPerMetre) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = raster.width;
    header.biHeight = raster.height;
    header.biPlanes = 1;
    header.biBitCount = 1;
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = header.biYPelsPerMeter = pixelsPerMetre;
    header.biClrUsed = header.biClrImportant = 2;
    const RGBQUAD palette[2] = {{255, 255, 255, 0}, {0, 0, 0, 0}};

    const std::size_t stride = ((static_cast<std::size_t>(raster.width) + 31) / 32) * 4;
    header.biSizeImage = static_cast<DWORD>(stride * static_cast<std::size_t>(raster.height));
    std::vector<std::uint8_t> dib(sizeof(header) + sizeof(palette) + header.biSizeImage, 0);
    std::memcpy(dib.data(), &header, sizeof(header));
    std::memcpy(dib.data() + sizeof(header), palette, sizeof(palette));
    std::uint8_t* rows = dib.data() + sizeof(header) + sizeof(palette);
    for (int y = 0; y < raster.height; ++y) {
        std::uint8_t* row = rows + stride * static_cast<std::size_t>(raster.height - 1 - y);
        for (int x = 0; x < raster.width; ++x) {
            if (raster.At(x, y) < 128) {
                row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
            }
        }
    }
    return dib;
}

// The bitmaps have the whole number of dots a module nearest to what 600 dpi would give (a
// printer's resolution, and twice the 300 dpi office programs expect), never under 300 dpi.
int BitmapDotsPerModule(double moduleMm) {
    constexpr double kTargetDpi = 600;
    constexpr double kMinimumDpi = 300;
    const double inches = moduleMm / kMmPerInch;
    int dots = std::max(1, static_cast<int>(std::lround(inches * kTargetDpi)));
    while (dots / inches < kMinimumDpi) {
        ++dots;
    }
    return dots;
}

}  // namespace

itf::SymbolStyle PictureStyle(std::string_view digits) {
    if (digits.size() == kItf14Digits) {
        return itf::Itf14Style(itf::kGs1Itf14MinModuleMm);
    }
    itf::SymbolStyle style;
    style.moduleMm = kPictureModuleMm;
    return style;
}

BarcodePicture DrawBarcodePicture(std::string_view digits) {
    const itf::SymbolLayout layout = itf::LayOutSymbol(digits, PictureStyle(digits));
    if (layout.empty()) {
        return {};
    }
    BarcodePicture picture;
    picture.metafile = DrawMetafile(digits, layout);
    const int dots = BitmapDotsPerModule(layout.moduleMm);
    if (layout.width * dots > kMaxBitmapWidth) {
        return picture;
    }
    // The resolution a PNG stores is a whole number of dots an inch: 616 for 8 dots of 0.33 mm
    // (or 12 of 0.495 mm) gives a module of 0.3299 mm (0.4948 mm), near enough.
    const int dpi = static_cast<int>(std::lround(dots / (layout.moduleMm / kMmPerInch)));
    const itf::Raster raster = itf::DrawRaster(layout, dots);
    const std::string png = itf::PngImage(raster, itf::PngDepth::kOneBit, dpi);
    picture.png.assign(png.begin(), png.end());
    // As the PNG's pHYs has it.
    picture.dib = PackDib(raster, static_cast<LONG>(std::lround(dpi / (kMmPerInch / 1000))));
    return picture;
}

}  // namespace codbar
