// Sizes are kept in twips (1/1440 inch) and turned into pixels at the window's DPI.
#pragma once

#include <windows.h>

namespace codbar {

inline constexpr int kTwipsPerInch = 1440;
inline constexpr UINT kDefaultDpi = 96;

inline int TwipsToPixels(int twips, UINT dpi) {
    return MulDiv(twips, static_cast<int>(dpi), kTwipsPerInch);
}

// Character height for a font of `hundredthsOfPoint` (975 for 9.75 pt) at `dpi`, as LOGFONT wants.
inline LONG FontHeightForPoints(int hundredthsOfPoint, UINT dpi) {
    return -MulDiv(hundredthsOfPoint, static_cast<int>(dpi), 72 * 100);
}

// The DPI of the monitor a window is on (per-monitor aware), or of the screen on older systems.
UINT DpiOfWindow(HWND hwnd);

// The window rectangle that gives `clientWidth` x `clientHeight` pixels of client area.
SIZE WindowSizeForClient(int clientWidth, int clientHeight, DWORD style, DWORD exStyle, UINT dpi);

}  // namespace codbar
