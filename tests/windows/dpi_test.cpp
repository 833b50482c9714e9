// The window at other display resolutions. CMake runs this program once per DPI, after setting
// the Wine prefix's display DPI, and passes the DPI it must find in CODBAR_EXPECTED_DPI: the
// client area, every control, every font and every caption scale by the same factor, and a move
// to a monitor of another DPI lays the window out again.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "layout.h"
#include "window_fixture.h"

namespace codbar::testing {
namespace {

constexpr UINT kDpis[] = {96, 120, 144, 192};

UINT ExpectedDpi() {
    const char* value = std::getenv("CODBAR_EXPECTED_DPI");
    return value ? static_cast<UINT>(std::strtoul(value, nullptr, 10)) : 0;
}

// What a length in twips comes to at `dpi`, unrounded.
double Pixels(int twips, UINT dpi) { return twips * static_cast<double>(dpi) / 1440.0; }

// The point size each kind of control is drawn in.
double PointsOf(ControlKind kind) {
    switch (kind) {
        case ControlKind::Link:
            return 9.75;
        case ControlKind::PreviewBox:
            return 90.0;
        default:
            return 8.0;
    }
}

std::wstring CaptionOf(HWND control) {
    wchar_t caption[128]{};
    GetWindowTextW(control, caption, 128);
    return caption;
}

// The client area, the rectangle of every control and the height of every font, against
// pixels worked out here from the twips of the layout.
void ExpectLaidOutFor(HWND window, UINT dpi) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_NEAR(client.right, Pixels(kClientWidthTwips, dpi), 1.0);
    EXPECT_NEAR(client.bottom, Pixels(kClientHeightTwips, dpi), 1.0);

    for (const ControlSpec& spec : kControls) {
        SCOPED_TRACE(std::string(spec.name, spec.name + wcslen(spec.name)));
        HWND control = GetDlgItem(window, static_cast<int>(spec.id));
        ASSERT_NE(control, nullptr);
        const RECT r = RectInClient(window, control);
        EXPECT_NEAR(r.left, Pixels(spec.rect.left, dpi), 1.0);
        EXPECT_NEAR(r.top, Pixels(spec.rect.top, dpi), 1.0);
        EXPECT_NEAR(r.right, Pixels(spec.rect.left + spec.rect.width, dpi), 1.0);
        EXPECT_NEAR(r.bottom, Pixels(spec.rect.top + spec.rect.height, dpi), 1.0);

        const double points = PointsOf(spec.kind);
        EXPECT_NEAR(FontOf(control).lfHeight, -std::lround(points * dpi / 72.0), 1.0)
            << points << " points";
    }
}

// The room a control's caption needs, in the control's own font.
SIZE CaptionExtent(HWND control, UINT format) {
    const std::wstring caption = CaptionOf(control);
    HDC dc = GetDC(control);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    RECT text{};
    DrawTextW(dc, caption.c_str(), -1, &text, format | DT_CALCRECT | DT_SINGLELINE);
    SIZE single{};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &single);
    SelectObject(dc, previous);
    ReleaseDC(control, dc);
    // DrawText leaves out the access-key ampersand, GetTextExtentPoint32 counts every character;
    // the labels draw with DT_NOPREFIX, where both agree.
    return SIZE{text.right - text.left, std::max<LONG>(text.bottom - text.top, single.cy)};
}

void ExpectNoCaptionClipped(HWND window, UINT dpi) {
    SCOPED_TRACE(std::to_string(dpi) + " dpi");
    for (const ControlSpec& spec : kControls) {
        int marginX = 0;
        int marginY = 0;
        UINT format = 0;
        switch (spec.kind) {
            case ControlKind::Label:
            case ControlKind::RightLabel:
            case ControlKind::Link:
                format = DT_NOPREFIX;
                break;
            case ControlKind::CheckBox:
                // The box, then a gap of a few pixels before the caption.
                marginX = GetSystemMetricsForDpi(SM_CXMENUCHECK, dpi) + MulDiv(4, dpi, 96);
                break;
            case ControlKind::Button:
                // The raised border and the focus rectangle inside it, on both sides.
                marginX = 2 * MulDiv(4, static_cast<int>(dpi), 96);
                marginY = 2 * MulDiv(3, static_cast<int>(dpi), 96);
                break;
            default:
                continue;  // the text boxes show what they are given, and scroll
        }
        HWND control = GetDlgItem(window, static_cast<int>(spec.id));
        ASSERT_NE(control, nullptr);
        const std::wstring caption = CaptionOf(control);
        ASSERT_FALSE(caption.empty()) << "no caption in " << spec.tabIndex;
        const SIZE needed = CaptionExtent(control, format);
        RECT client{};
        GetClientRect(control, &client);
        const std::string name(spec.name, spec.name + wcslen(spec.name));
        EXPECT_LE(needed.cx + marginX, client.right)
            << name << ": " << needed.cx << " px of caption and " << marginX << " px of margin";
        EXPECT_LE(needed.cy + marginY, client.bottom)
            << name << ": " << needed.cy << " px of caption and " << marginY << " px of margin";
    }
}

class HighDpi : public WindowTest {
  protected:
    void SetUp() override {
        dpi_ = ExpectedDpi();
        ASSERT_NE(dpi_, 0u) << "CODBAR_EXPECTED_DPI gives the DPI the prefix was set to";
        WindowTest::SetUp();
        ASSERT_EQ(GetDpiForWindow(form_.hwnd()), dpi_) << "the prefix is not at that DPI";
    }
    UINT dpi_ = 0;
};

TEST_F(HighDpi, ClientAreaControlsAndFontsScaleWithTheDpi) { ExpectLaidOutFor(form_.hwnd(), dpi_); }

TEST_F(HighDpi, EveryCaptionFitsItsControl) { ExpectNoCaptionClipped(form_.hwnd(), dpi_); }

std::string Hex(COLORREF color) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color),
                  GetBValue(color));
    return text;
}

// What the screen shows in a rectangle (screen coordinates), read back as the display has it.
class ScreenShot {
  public:
    explicit ScreenShot(const RECT& area) : area_(area) {
        const int width = area.right - area.left;
        const int height = area.bottom - area.top;
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        info.bmiHeader.biHeight = -height;  // top-down rows
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        HDC screen = GetDC(nullptr);
        dc_ = CreateCompatibleDC(screen);
        bitmap_ = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits_, nullptr, 0);
        previous_ = SelectObject(dc_, bitmap_);
        BitBlt(dc_, 0, 0, width, height, screen, area.left, area.top, SRCCOPY);
        ReleaseDC(nullptr, screen);
        GdiFlush();
    }
    ~ScreenShot() {
        SelectObject(dc_, previous_);
        DeleteObject(bitmap_);
        DeleteDC(dc_);
    }
    ScreenShot(const ScreenShot&) = delete;
    ScreenShot& operator=(const ScreenShot&) = delete;

    COLORREF At(int x, int y) const {
        const DWORD pixel = static_cast<const DWORD*>(
            bits_)[(y - area_.top) * (area_.right - area_.left) + (x - area_.left)];
        // 0x00RRGGBB in the bitmap, 0x00BBGGRR in a COLORREF.
        return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
    }

  private:
    RECT area_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ previous_ = nullptr;
    void* bits_ = nullptr;
};

void Repaint(HWND window, const UiDriver& ui) {
    RedrawWindow(window, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_FRAME);
    ui.Pump();
}

// The frame of each text box shows on screen pixel for pixel as it does with every label and
// the check box hidden: none of them, however their rectangles overlap the boxes, paints over it.
TEST_F(HighDpi, EveryBoxBorderIsWholeOnScreen) {
    constexpr ControlId kBoxes[] = {ControlId::Text1, ControlId::label5, ControlId::label1};
    RECT window{};
    GetWindowRect(form_.hwnd(), &window);
    Repaint(form_.hwnd(), ui_);
    const ScreenShot withEverything(window);

    std::vector<HWND> others;
    for (const ControlSpec& spec : kControls) {
        const ControlKind kind = spec.kind;
        if (kind != ControlKind::InputBox && kind != ControlKind::ResultBox &&
            kind != ControlKind::PreviewBox && kind != ControlKind::Button) {
            others.push_back(Get(spec.id));
            ShowWindow(others.back(), SW_HIDE);
        }
    }
    Repaint(form_.hwnd(), ui_);
    const ScreenShot boxesAlone(window);
    for (HWND other : others) {
        ShowWindow(other, SW_SHOW);
    }

    for (ControlId id : kBoxes) {
        const ControlSpec& spec = SpecOf(id);
        SCOPED_TRACE(std::string(spec.name, spec.name + wcslen(spec.name)));
        HWND control = Get(id);
        RECT box{};
        GetWindowRect(control, &box);
        POINT clientOrigin{0, 0};
        ClientToScreen(control, &clientOrigin);
        // The frame is as wide on every side; a scroll bar lies inside it, above the bottom.
        const int frame = clientOrigin.x - box.left;
        ASSERT_GT(frame, 0) << "the box has a frame";
        int covered = 0;
        std::string first;
        for (LONG y = box.top; y < box.bottom; ++y) {
            for (LONG x = box.left; x < box.right; ++x) {
                const bool onFrame = x < box.left + frame || y < box.top + frame ||
                                     x >= box.right - frame || y >= box.bottom - frame;
                const COLORREF seen = withEverything.At(x, y);
                const COLORREF own = boxesAlone.At(x, y);
                if (onFrame && seen != own && covered++ == 0) {
                    char where[64];
                    std::snprintf(where, sizeof where, "(%ld, %ld): ", x - box.left, y - box.top);
                    first = where + Hex(seen) + " instead of " + Hex(own);
                }
            }
        }
        EXPECT_EQ(covered, 0) << "frame pixels covered, the first at " << first << " of a "
                              << box.right - box.left << " x " << box.bottom - box.top
                              << " box with a " << frame << " px frame";
    }
}

// What Windows sends when the window moves to a monitor of another DPI: the new DPI and the
// window rectangle it suggests there, the same client area scaled, at a new place.
void MoveToMonitorOfDpi(HWND window, UINT dpi) {
    RECT now{};
    GetWindowRect(window, &now);
    RECT suggested{0, 0, std::lround(Pixels(kClientWidthTwips, dpi)),
                   std::lround(Pixels(kClientHeightTwips, dpi))};
    AdjustWindowRectExForDpi(&suggested, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_STYLE)),
                             FALSE, static_cast<DWORD>(GetWindowLongPtrW(window, GWL_EXSTYLE)),
                             dpi);
    OffsetRect(&suggested, now.left + 40 - suggested.left, now.top + 30 - suggested.top);
    SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(dpi, dpi), reinterpret_cast<LPARAM>(&suggested));

    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, suggested.left) << "at the place Windows suggests";
    EXPECT_EQ(placed.top, suggested.top);
}

TEST_F(HighDpi, AMoveToAMonitorOfAnotherDpiLaysTheWindowOutForItAndBack) {
    for (UINT other : kDpis) {
        if (other == dpi_) {
            continue;
        }
        MoveToMonitorOfDpi(form_.hwnd(), other);
        ui_.Pump();
        ExpectLaidOutFor(form_.hwnd(), other);
        ExpectNoCaptionClipped(form_.hwnd(), other);

        MoveToMonitorOfDpi(form_.hwnd(), dpi_);
        ui_.Pump();
        ExpectLaidOutFor(form_.hwnd(), dpi_);
    }
}

}  // namespace
}  // namespace codbar::testing
