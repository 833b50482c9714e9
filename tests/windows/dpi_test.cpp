// The window at other display resolutions. CMake runs this program once per DPI, after setting
// the Wine prefix's display DPI, and passes the DPI it must find in CODBAR_EXPECTED_DPI: the
// client area, every control, every font and every caption scale by the same factor, and a move
// to a monitor of another DPI lays the window out again.
#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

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
