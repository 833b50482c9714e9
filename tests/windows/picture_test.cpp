// "Copier l'image / Copy picture": the right click on the preview and Shift+Ctrl+C put the
// barcode on the clipboard as an enhanced metafile, as PNG and as a bitmap, with the code string
// as text; the pictures have the size they state and whole-dot modules.
//
// DISABLED_SavesThePicturesForTheDecoders, run only by picture_decode_test.sh, writes the
// pictures into the folder CODBAR_PICTURE_DIR names for check_pictures.py, which has zbar and
// zxing-cpp read them.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "child_process.h"
#include "window_fixture.h"

namespace codbar::testing {
namespace {

using ::testing::ElementsAre;

// What the pictures promise: the module of 0.33 mm, and bitmaps of at least 300 dpi; for 14
// digits, the ITF-14 at GS1's least module, 0.495 mm, in its bearer frame of 5 modules with 11
// modules of light inside it.
constexpr double kModuleMm = 0.33;
constexpr double kMinimumDpi = 300;
constexpr double kItf14ModuleMm = 0.495;
constexpr int kItf14BearerModules = 5;
constexpr int kItf14QuietZoneModules = 11;
constexpr int kItf14BarModules = 65;

// An ITF symbol of n digits is 9n + 9 modules from the start pattern to the end of the stop
// pattern (start 4, each digit 9, stop 5), with a quiet zone of 10 on either side.
int PatternModules(std::size_t digits) { return static_cast<int>(9 * digits + 9); }
int SymbolModules(std::size_t digits) { return PatternModules(digits) + 20; }

UINT PngFormat() { return RegisterClipboardFormatW(L"PNG"); }

std::vector<std::uint8_t> GlobalBytes(HANDLE memory) {
    std::vector<std::uint8_t> bytes;
    if (const void* data = memory ? GlobalLock(memory) : nullptr) {
        const auto* begin = static_cast<const std::uint8_t*>(data);
        bytes.assign(begin, begin + GlobalSize(memory));
        GlobalUnlock(memory);
    }
    return bytes;
}

// Everything a program that pastes can take from the clipboard.
struct ClipboardContents {
    std::vector<UINT> formats;  // in the order they are offered
    std::wstring text;
    std::vector<std::uint8_t> metafile;  // the enhanced metafile's bits
    std::vector<std::uint8_t> png;
    std::vector<std::uint8_t> dib;
};

ClipboardContents ReadClipboard() {
    ClipboardContents contents;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    for (UINT format = EnumClipboardFormats(0); format; format = EnumClipboardFormats(format)) {
        contents.formats.push_back(format);
    }
    if (HANDLE text = GetClipboardData(CF_UNICODETEXT)) {
        contents.text = static_cast<const wchar_t*>(GlobalLock(text));
        GlobalUnlock(text);
    }
    if (auto metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE))) {
        contents.metafile.resize(GetEnhMetaFileBits(metafile, 0, nullptr));
        GetEnhMetaFileBits(metafile, static_cast<UINT>(contents.metafile.size()),
                           contents.metafile.data());
    }
    contents.png = GlobalBytes(GetClipboardData(PngFormat()));
    contents.dib = GlobalBytes(GetClipboardData(CF_DIB));
    CloseClipboard();
    return contents;
}

// The formats of the copy among those offered, in their order.
std::vector<std::string> PictureFormats(const std::vector<UINT>& offered) {
    std::vector<std::string> names;
    for (UINT format : offered) {
        if (format == CF_ENHMETAFILE)
            names.push_back("EMF");
        else if (format == PngFormat())
            names.push_back("PNG");
        else if (format == CF_DIB)
            names.push_back("DIB");
        else if (format == CF_UNICODETEXT)
            names.push_back("UnicodeText");
    }
    return names;
}

template <typename T>
T Read(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    T value{};
    if (offset + sizeof(T) <= bytes.size())
        std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::uint32_t BigEndian32(const std::vector<std::uint8_t>& bytes, std::size_t offset) {
    if (offset + 4 > bytes.size())
        return 0;
    return std::uint32_t{bytes[offset]} << 24 | std::uint32_t{bytes[offset + 1]} << 16 |
           std::uint32_t{bytes[offset + 2]} << 8 | bytes[offset + 3];
}

// The parts of a PNG file the size depends on.
struct PngFacts {
    bool signature = false;
    std::uint32_t width = 0, height = 0;
    int bitDepth = 0, colourType = -1;
    std::uint32_t pixelsPerMetreX = 0, pixelsPerMetreY = 0;
    int unit = -1;  // 1: metre
};

PngFacts ReadPngFacts(const std::vector<std::uint8_t>& png) {
    static const std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    PngFacts facts;
    facts.signature = png.size() > 8 && std::memcmp(png.data(), kSignature, 8) == 0;
    for (std::size_t at = 8; facts.signature && at + 12 <= png.size();) {
        const std::uint32_t length = BigEndian32(png, at);
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(at + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(at + 8));
        const std::size_t data = at + 8;
        if (type == "IHDR") {
            facts.width = BigEndian32(png, data);
            facts.height = BigEndian32(png, data + 4);
            facts.bitDepth = png[data + 8];
            facts.colourType = png[data + 9];
        } else if (type == "pHYs") {
            facts.pixelsPerMetreX = BigEndian32(png, data);
            facts.pixelsPerMetreY = BigEndian32(png, data + 4);
            facts.unit = png[data + 8];
        }
        at = data + length + 4;  // data and CRC
    }
    return facts;
}

// A device-independent bitmap as the clipboard holds it: header, palette, rows.
class Dib {
  public:
    explicit Dib(std::vector<std::uint8_t> bytes) : bytes_(std::move(bytes)) {
        header_ = Read<BITMAPINFOHEADER>(bytes_, 0);
    }
    const BITMAPINFOHEADER& header() const { return header_; }
    int width() const { return header_.biWidth; }
    int height() const { return std::abs(header_.biHeight); }

    // True for a dark pixel, row 0 at the top. Reads 1, 8, 24 and 32 bits a pixel.
    bool Dark(int x, int y) const {
        const int bits = header_.biBitCount;
        const std::size_t stride = ((static_cast<std::size_t>(width()) * bits + 31) / 32) * 4;
        std::size_t colours = header_.biClrUsed;
        if (colours == 0 && bits <= 8)
            colours = std::size_t{1} << bits;
        const std::size_t pixels = header_.biSize + colours * sizeof(RGBQUAD);
        const int row = header_.biHeight > 0 ? height() - 1 - y : y;
        const std::size_t rowStart = pixels + stride * static_cast<std::size_t>(row);
        RGBQUAD colour{};
        if (bits <= 8) {
            const std::uint8_t byte = bytes_.at(rowStart + static_cast<std::size_t>(x) * bits / 8);
            const int index = bits == 8 ? byte : (byte >> (7 - x % 8)) & 1;
            colour = Read<RGBQUAD>(bytes_, header_.biSize + index * sizeof(RGBQUAD));
        } else {
            const std::size_t at = rowStart + static_cast<std::size_t>(x) * (bits / 8);
            colour = {bytes_.at(at), bytes_.at(at + 1), bytes_.at(at + 2), 0};
        }
        return colour.rgbRed + colour.rgbGreen + colour.rgbBlue < 3 * 128;
    }

    // The lengths of the light and dark runs along row `y`, from the left, light first.
    std::vector<int> Runs(int y) const {
        std::vector<int> runs{0};
        bool dark = false;
        for (int x = 0; x < width(); ++x) {
            if (Dark(x, y) != dark) {
                dark = !dark;
                runs.push_back(0);
            }
            ++runs.back();
        }
        return runs;
    }

    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
    BITMAPINFOHEADER header_{};
};

// The metafile's header, and how it draws: the number of rectangles (or other polygons) and of
// bitmaps in it.
struct MetafileFacts {
    ENHMETAHEADER header{};
    int rectangles = 0;
    int bitmaps = 0;
};

MetafileFacts ReadMetafileFacts(const std::vector<std::uint8_t>& bits) {
    MetafileFacts facts;
    facts.header = Read<ENHMETAHEADER>(bits, 0);
    for (std::size_t at = 0; at + 8 <= bits.size();) {
        const auto type = Read<DWORD>(bits, at);
        const auto size = Read<DWORD>(bits, at + 4);
        if (type == EMR_RECTANGLE || type == EMR_POLYGON || type == EMR_POLYGON16)
            ++facts.rectangles;
        // After the record's type, size and bounds: the number of polygons.
        if (type == EMR_POLYPOLYGON || type == EMR_POLYPOLYGON16)
            facts.rectangles += static_cast<int>(Read<DWORD>(bits, at + 8 + sizeof(RECTL)));
        if (type == EMR_STRETCHDIBITS || type == EMR_BITBLT || type == EMR_STRETCHBLT ||
            type == EMR_SETDIBITSTODEVICE)
            ++facts.bitmaps;
        if (size < 8)
            break;
        at += size;
    }
    return facts;
}

// The metafile played into a white 24-bit bitmap at `dpi`, at the size its frame gives.
Dib PlayMetafile(const std::vector<std::uint8_t>& bits, double dpi) {
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(bits.size()), bits.data());
    const RECTL frame = ReadMetafileFacts(bits).header.rclFrame;  // 0.01 mm
    const int width = static_cast<int>(std::lround((frame.right - frame.left) / 2540.0 * dpi));
    const int height = static_cast<int>(std::lround((frame.bottom - frame.top) / 2540.0 * dpi));

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    header.biXPelsPerMeter = header.biYPelsPerMeter = static_cast<LONG>(std::lround(dpi / 0.0254));
    void* pixels = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS,
                                      &pixels, nullptr, 0);
    HGDIOBJ previous = SelectObject(dc, bitmap);
    const RECT all{0, 0, width, height};
    FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    PlayEnhMetaFile(dc, metafile, &all);
    GdiFlush();

    const std::size_t stride = ((static_cast<std::size_t>(width) * 24 + 31) / 32) * 4;
    std::vector<std::uint8_t> packed(sizeof(header) + stride * static_cast<std::size_t>(height));
    std::memcpy(packed.data(), &header, sizeof(header));
    std::memcpy(packed.data() + sizeof(header), pixels, packed.size() - sizeof(header));
    SelectObject(dc, previous);
    DeleteObject(bitmap);
    DeleteDC(dc);
    DeleteEnhMetaFile(metafile);
    return Dib(std::move(packed));
}

// A .bmp file of a packed DIB, which every image reader takes.
void SaveBmp(const std::wstring& path, const std::vector<std::uint8_t>& dib) {
    const auto header = Read<BITMAPINFOHEADER>(dib, 0);
    std::size_t colours = header.biClrUsed;
    if (colours == 0 && header.biBitCount <= 8)
        colours = std::size_t{1} << header.biBitCount;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4d42;  // "BM"
    file.bfSize = static_cast<DWORD>(sizeof(file) + dib.size());
    file.bfOffBits = static_cast<DWORD>(sizeof(file) + header.biSize + colours * sizeof(RGBQUAD));
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(dib.data()), static_cast<std::streamsize>(dib.size()));
}

void SaveBytes(const std::wstring& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(std::filesystem::path(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

class PictureTest : public WindowTest {
  protected:
    // Types the digits and ticks the check-digit box when asked.
    void Enter(const std::wstring& digits, bool checkDigit) {
        ui_.Type(digits);
        if (checkDigit)
            ui_.Click(Get(ControlId::COkey));
    }
    void CopyPictureWithTheKeyboard() { ui_.Press('C', {VK_CONTROL, VK_SHIFT}); }
    // The right click on the preview, then the one command of its menu with the arrow and Enter.
    void CopyPictureWithTheMenu() {
        ui_.RightClickThenPress(Get(ControlId::label1), {VK_DOWN, VK_RETURN});
    }
};

// The ways of giving the command: the shortcut from each control that can hold the focus, and
// the menu of the preview.
struct Way {
    const char* name;
    ControlId focus;
    bool menu;
};

void PrintTo(const Way& way, std::ostream* out) { *out << way.name; }

class EveryWay : public PictureTest, public ::testing::WithParamInterface<Way> {};

TEST_P(EveryWay, PutsTheThreePicturesAndTheCodeStringInOneCopy) {
    SetClipboardText(L"old text");
    Enter(L"1234567", true);
    SetFocus(Get(GetParam().focus));
    ui_.Pump();
    if (GetParam().menu)
        CopyPictureWithTheMenu();
    else
        CopyPictureWithTheKeyboard();

    const ClipboardContents clipboard = ReadClipboard();
    EXPECT_THAT(PictureFormats(clipboard.formats), ElementsAre("EMF", "PNG", "DIB", "UnicodeText"))
        << "the pictures first, then the text";
    EXPECT_EQ(clipboard.text, L"\u00c9-CYg\u00ca")
        << "the code string of 12345670, as Copy puts it";
    EXPECT_FALSE(clipboard.metafile.empty());
    EXPECT_TRUE(ReadPngFacts(clipboard.png).signature);
    EXPECT_GE(clipboard.dib.size(), sizeof(BITMAPINFOHEADER));

    // The window is as it was: the input untouched, nothing typed into it by the keys.
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"1234567");
    EXPECT_EQ(ui_.Text(ControlId::label5), L"\u00c9-CYg\u00ca");
    if (GetParam().menu)
        EXPECT_EQ(GetFocus(), Get(ControlId::Text1)) << "as after any click in the preview";
    else
        EXPECT_EQ(GetFocus(), Get(GetParam().focus));
}

INSTANTIATE_TEST_SUITE_P(ShortcutAndMenu, EveryWay,
                         ::testing::Values(Way{"ShortcutInTheInput", ControlId::Text1, false},
                                           Way{"ShortcutOnCopy", ControlId::Command2, false},
                                           Way{"ShortcutInThePreview", ControlId::label1, false},
                                           Way{"ShortcutOnClose", ControlId::Command1, false},
                                           Way{"ShortcutInTheCodeString", ControlId::label5, false},
                                           Way{"ShortcutOnTheCheckBox", ControlId::COkey, false},
                                           Way{"MenuOfThePreview", ControlId::COkey, true}),
                         [](const ::testing::TestParamInfo<Way>& param) {
                             return std::string(param.param.name);
                         });

TEST_F(PictureTest, TheMenuOpensOnTheKeyboardToo) {
    // Shift+F10 in the preview, then the command's access key.
    Enter(L"12", false);
    SetClipboardText(L"old text");
    SetFocus(Get(ControlId::label1));
    ui_.Pump();
    ui_.PressThenPress(VK_F10, {VK_SHIFT}, {'I'});
    EXPECT_THAT(PictureFormats(ReadClipboard().formats),
                ElementsAre("EMF", "PNG", "DIB", "UnicodeText"));
    EXPECT_EQ(GetFocus(), Get(ControlId::label1)) << "the keyboard's menu leaves the focus";
}

TEST_F(PictureTest, RefusedOrEmptyInputOnlyEmptiesTheClipboard) {
    const struct {
        const wchar_t* input;
        bool checkDigit;
    } cases[] = {{L"", false}, {L"123", false}, {L"12", true}, {L"12a4", false}};
    for (const auto& c : cases) {
        SetWindowTextW(Get(ControlId::Text1), c.input);
        if ((SendMessageW(Get(ControlId::COkey), BM_GETCHECK, 0, 0) == BST_CHECKED) != c.checkDigit)
            ui_.Click(Get(ControlId::COkey));
        ui_.Pump();
        ASSERT_EQ(ui_.Text(ControlId::label5), L"") << "a refused input";
        for (bool menu : {false, true}) {
            SetClipboardText(L"old text");
            SetFocus(Get(ControlId::Text1));
            if (menu)
                CopyPictureWithTheMenu();
            else
                CopyPictureWithTheKeyboard();
            EXPECT_THAT(ReadClipboard().formats, ::testing::IsEmpty())
                << "input \"" << std::string(c.input, c.input + wcslen(c.input)) << "\""
                << (menu ? " from the menu" : " from the shortcut");
        }
    }
}

TEST_F(PictureTest, GivesUpPromptlyWhenAnotherProgramHoldsTheClipboard) {
    SetClipboardText(L"kept");
    Enter(L"12", false);
    ChildProcess holder(L"\"" + PathBesideTestProgram(L"peer_program.exe") + L"\" hold 4000");
    ASSERT_NE(holder.ReadUntil("held").find("held"), std::string::npos);
    const ULONGLONG start = GetTickCount64();
    CopyPictureWithTheKeyboard();
    // Not a speed goal: the copy must not wait for the other program to let go.
    EXPECT_LT(GetTickCount64() - start, 3000u);
    EXPECT_TRUE(IsWindow(form_.hwnd()));
    EXPECT_EQ(holder.Wait(10000), 0u);
    EXPECT_EQ(ClipboardText(), L"kept") << "the clipboard was not changed behind the holder";
}

// The symbols whose pictures are measured: the digits typed, the check-digit option, and the
// digits the symbol holds.
struct Symbol {
    const wchar_t* typed;
    bool checkDigit;
    const char* digits;
};

const Symbol kSymbols[] = {
    {L"1234567", true, "12345670"},
    {L"000123456789012", true, "0001234567890128"},
    {L"12", false, "12"},
    {L"123456789012345678901234", false, "123456789012345678901234"},
};

void PrintTo(const Symbol& symbol, std::ostream* out) { *out << symbol.digits; }

class Sizes : public PictureTest, public ::testing::WithParamInterface<Symbol> {
  protected:
    ClipboardContents Copy() {
        Enter(GetParam().typed, GetParam().checkDigit);
        CopyPictureWithTheKeyboard();
        return ReadClipboard();
    }
    std::size_t digits() const { return std::strlen(GetParam().digits); }
    double WidthMm() const { return SymbolModules(digits()) * kModuleMm; }
};

TEST_P(Sizes, TheMetafileIsAVectorPictureOfTheTrueSize) {
    const MetafileFacts facts = ReadMetafileFacts(Copy().metafile);
    ASSERT_EQ(facts.header.iType, static_cast<DWORD>(EMR_HEADER));
    ASSERT_EQ(facts.header.dSignature, static_cast<DWORD>(ENHMETA_SIGNATURE));
    const double widthMm = (facts.header.rclFrame.right - facts.header.rclFrame.left) / 100.0;
    EXPECT_NEAR(widthMm, WidthMm(), WidthMm() * 0.01);
    // Bars, not a bitmap: one shape at least for each of the symbol's bars (2 of the start, 5
    // for each pair, 2 of the stop).
    EXPECT_GE(facts.rectangles, static_cast<int>(5 * digits() / 2 + 4));
    EXPECT_EQ(facts.bitmaps, 0);
}

TEST_P(Sizes, TheMetafilePlayedAt300DpiHasItsBarsWhereTheModuleSays) {
    constexpr double kDpi = 300;
    const Dib played = PlayMetafile(Copy().metafile, kDpi);
    const double pixelsPerModule = kModuleMm / 25.4 * kDpi;
    EXPECT_NEAR(played.width(), SymbolModules(digits()) * pixelsPerModule,
                SymbolModules(digits()) * pixelsPerModule * 0.01 + 1);
    // Along the middle row: the quiet zone, the pattern, the quiet zone.
    const std::vector<int> runs = played.Runs(played.height() / 2);
    ASSERT_GE(runs.size(), 3u);
    int pattern = 0;
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) pattern += runs[i];
    EXPECT_NEAR(pattern, PatternModules(digits()) * pixelsPerModule,
                PatternModules(digits()) * pixelsPerModule * 0.01 + 1);
    EXPECT_NEAR(runs.front(), 10 * pixelsPerModule, 1.5) << "the quiet zone before the start";
    EXPECT_NEAR(runs.back(), 10 * pixelsPerModule, 1.5) << "the quiet zone after the stop";
    EXPECT_EQ(runs.size(), 2 * (5 * digits() / 2 + 4) + 1) << "every bar drawn apart";
}

TEST_P(Sizes, ThePngAndTheBitmapHaveWholeDotModulesAndTheirResolutionStored) {
    const ClipboardContents clipboard = Copy();
    const PngFacts png = ReadPngFacts(clipboard.png);
    const Dib dib(clipboard.dib);

    ASSERT_TRUE(png.signature);
    EXPECT_EQ(png.unit, 1) << "pixels per metre";
    EXPECT_EQ(png.pixelsPerMetreX, png.pixelsPerMetreY);
    EXPECT_GE(png.pixelsPerMetreX, kMinimumDpi / 0.0254);
    EXPECT_NEAR(png.width * 1000.0 / png.pixelsPerMetreX, WidthMm(), WidthMm() * 0.01);

    EXPECT_EQ(static_cast<std::uint32_t>(dib.width()), png.width);
    EXPECT_EQ(static_cast<std::uint32_t>(dib.height()), png.height);
    EXPECT_EQ(static_cast<std::uint32_t>(dib.header().biXPelsPerMeter), png.pixelsPerMetreX);
    EXPECT_EQ(dib.header().biYPelsPerMeter, dib.header().biXPelsPerMeter);

    // Every bar and space a whole number of modules, each module the same whole number of dots.
    ASSERT_EQ(dib.width() % SymbolModules(digits()), 0) << "whole dots a module";
    const int dots = dib.width() / SymbolModules(digits());
    const std::vector<int> runs = dib.Runs(dib.height() / 2);
    ASSERT_EQ(runs.size(), 2 * (5 * digits() / 2 + 4) + 1);
    EXPECT_EQ(runs.front(), 10 * dots);
    EXPECT_EQ(runs.back(), 10 * dots);
    for (std::size_t i = 1; i + 1 < runs.size(); ++i) {
        EXPECT_TRUE(runs[i] == dots || runs[i] == 3 * dots) << "run " << i << ": " << runs[i];
    }
    // The bars stand the whole height: every row is the same.
    for (int y : {0, dib.height() - 1}) {
        EXPECT_EQ(dib.Runs(y), runs) << "row " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Symbols, Sizes, ::testing::ValuesIn(kSymbols),
                         [](const ::testing::TestParamInfo<Symbol>& param) {
                             return std::string("Digits") + param.param.digits;
                         });

// Fourteen digits, a GTIN-14 with its check digit, are copied as the ITF-14 of itfcode's images:
// the module of 0.495 mm, the bearer frame, 11 modules of light inside it, bars of 65 modules
// (32.2 mm, over GS1's 31.75) and the clear text under the frame, drawn as outlines in the
// metafile (check_pictures.py reads the text back with tesseract).
TEST_F(PictureTest, FourteenDigitsAreCopiedAsTheItf14AtGs1Size) {
    Enter(L"0001234567890", true);
    CopyPictureWithTheKeyboard();
    const ClipboardContents clipboard = ReadClipboard();
    ASSERT_EQ(clipboard.text, L"\u00c9!\"8Ndz&\u00ca") << "the code string of 00012345678905";
    constexpr int kPattern = 9 * 14 + 9;
    constexpr int kWidthModules = kPattern + 2 * kItf14QuietZoneModules + 2 * kItf14BearerModules;

    const MetafileFacts facts = ReadMetafileFacts(clipboard.metafile);
    const double widthMm = (facts.header.rclFrame.right - facts.header.rclFrame.left) / 100.0;
    const double heightMm = (facts.header.rclFrame.bottom - facts.header.rclFrame.top) / 100.0;
    EXPECT_NEAR(widthMm, kWidthModules * kItf14ModuleMm, 0.05);
    // The frame round the bars, and the clear text under it.
    EXPECT_GT(heightMm, (kItf14BarModules + 2 * kItf14BearerModules + 10) * kItf14ModuleMm);
    EXPECT_EQ(facts.bitmaps, 0) << "the digits are outlines, not a bitmap";

    const Dib dib(clipboard.dib);
    const PngFacts png = ReadPngFacts(clipboard.png);
    ASSERT_EQ(dib.width() % kWidthModules, 0) << "whole dots a module";
    const int dots = dib.width() / kWidthModules;
    EXPECT_NEAR(dots / (png.pixelsPerMetreX / 1000.0), kItf14ModuleMm, 0.001);
    // A row through the middle of the bars: no light before the frame, the left bearer, the
    // quiet zone, the bars and spaces of one and three modules, the quiet zone, the right bearer.
    const int middle = (kItf14BearerModules + kItf14BarModules / 2) * dots;
    const std::vector<int> runs = dib.Runs(middle);
    ASSERT_EQ(runs.size(), 2 * (5 * 14 / 2 + 4) + 4u);
    EXPECT_EQ(runs[0], 0);
    EXPECT_EQ(runs[1], kItf14BearerModules * dots);
    EXPECT_EQ(runs[2], kItf14QuietZoneModules * dots);
    EXPECT_EQ(runs[runs.size() - 2], kItf14QuietZoneModules * dots);
    EXPECT_EQ(runs.back(), kItf14BearerModules * dots);
    for (std::size_t i = 3; i + 2 < runs.size(); ++i) {
        EXPECT_TRUE(runs[i] == dots || runs[i] == 3 * dots) << "run " << i << ": " << runs[i];
    }
    // The top bearer: one dark run across the whole picture.
    EXPECT_EQ(dib.Runs(dots), (std::vector<int>{0, dib.width()}));
    // Under the frame, ink of the clear text.
    const int bottomOfFrame = (2 * kItf14BearerModules + kItf14BarModules) * dots;
    bool ink = false;
    for (int y = bottomOfFrame + dots; y < dib.height() && !ink; ++y) {
        ink = dib.Runs(y).size() > 1;
    }
    EXPECT_TRUE(ink) << "no clear text under the frame";

    // The metafile played by GDI: the same frame and quiet zone, within a pixel.
    constexpr double kDpi = 300;
    const double pixelsPerModule = kItf14ModuleMm / 25.4 * kDpi;
    const Dib played = PlayMetafile(clipboard.metafile, kDpi);
    const std::vector<int> playedRuns = played.Runs(
        static_cast<int>((kItf14BearerModules + kItf14BarModules / 2) * pixelsPerModule));
    ASSERT_EQ(playedRuns.size(), runs.size());
    EXPECT_NEAR(playedRuns[1], kItf14BearerModules * pixelsPerModule, 1.5);
    EXPECT_NEAR(playedRuns[2], kItf14QuietZoneModules * pixelsPerModule, 1.5);
}

// Bitmaps go up to 32,767 pixels across, 450 digits at 8 dots a module; a longer symbol is put
// as a metafile (still at its true size) and text, whatever its length.
TEST_F(PictureTest, ASymbolTooWideForTheBitmapsIsCopiedAsAMetafileAndText) {
    const struct {
        std::size_t digits;
        std::vector<std::string> formats;
    } cases[] = {
        {450, {"EMF", "PNG", "DIB", "UnicodeText"}},
        {452, {"EMF", "UnicodeText"}},
        {32766, {"EMF", "UnicodeText"}},
    };
    for (const auto& c : cases) {
        std::wstring digits(c.digits, L'0');
        for (std::size_t i = 0; i < digits.size(); ++i)
            digits[i] = static_cast<wchar_t>(L'0' + i % 10);
        SetWindowTextW(Get(ControlId::Text1), digits.c_str());
        ui_.Pump();
        CopyPictureWithTheKeyboard();
        const ClipboardContents clipboard = ReadClipboard();
        EXPECT_EQ(PictureFormats(clipboard.formats), c.formats) << c.digits << " digits";
        EXPECT_EQ(clipboard.text.size(), c.digits / 2 + 2) << c.digits << " digits";
        const RECTL frame = ReadMetafileFacts(clipboard.metafile).header.rclFrame;
        const double wantedMm = SymbolModules(c.digits) * kModuleMm;
        EXPECT_NEAR((frame.right - frame.left) / 100.0, wantedMm, wantedMm * 0.01)
            << c.digits << " digits";
        if (!clipboard.dib.empty()) {
            EXPECT_LE(Dib(clipboard.dib).width(), 32767);
        }
    }
}

// Another program gets the same pictures: the clipboard hands them across processes.
TEST_F(PictureTest, AnotherProgramReadsTheSamePictures) {
    Enter(L"1234567", true);
    CopyPictureWithTheKeyboard();
    const ClipboardContents here = ReadClipboard();
    ChildProcess peer(L"\"" + PathBesideTestProgram(L"peer_program.exe") + L"\" pictures");
    ASSERT_TRUE(peer.started());
    const std::string seen = peer.ReadAll();
    EXPECT_EQ(peer.Wait(5000), 0u) << seen;
    const std::string expected = "emf " + std::to_string(here.metafile.size()) + " png " +
                                 std::to_string(here.png.size()) + " dib " +
                                 std::to_string(here.dib.size()) + " text c9 2d 43 59 67 ca";
    EXPECT_EQ(seen.substr(0, seen.find_last_not_of("\r\n") + 1), expected);
}

// Not a check of its own: writes each symbol's pictures for the decoders of check_pictures.py.
TEST_F(PictureTest, DISABLED_SavesThePicturesForTheDecoders) {
    wchar_t folder[MAX_PATH]{};
    ASSERT_TRUE(GetEnvironmentVariableW(L"CODBAR_PICTURE_DIR", folder, MAX_PATH))
        << "CODBAR_PICTURE_DIR names no folder";
    std::vector<Symbol> symbols(std::begin(kSymbols), std::end(kSymbols));
    symbols.push_back({L"0001234567890", true, "00012345678905"});  // an ITF-14
    for (const Symbol& symbol : symbols) {
        // The option first: setting the text runs the conversion.
        SendMessageW(Get(ControlId::COkey), BM_SETCHECK,
                     symbol.checkDigit ? BST_CHECKED : BST_UNCHECKED, 0);
        SetWindowTextW(Get(ControlId::Text1), symbol.typed);
        ui_.Pump();
        CopyPictureWithTheKeyboard();
        const ClipboardContents clipboard = ReadClipboard();
        ASSERT_THAT(PictureFormats(clipboard.formats),
                    ElementsAre("EMF", "PNG", "DIB", "UnicodeText"));
        const std::string name(symbol.digits);
        const std::wstring base =
            std::wstring(folder) + L"\\" + std::wstring(name.begin(), name.end());
        SaveBytes(base + L".emf", clipboard.metafile);
        SaveBytes(base + L".png", clipboard.png);
        SaveBmp(base + L"-dib.bmp", clipboard.dib);
        SaveBmp(base + L"-emf-300dpi.bmp", PlayMetafile(clipboard.metafile, 300).bytes());
    }
}

}  // namespace
}  // namespace codbar::testing
