// Move-only owners of the Windows handles the window creates. Each closes its handle with the
// one function that matches how it was made.
#pragma once

#include <windows.h>

#include <utility>

namespace codbar {

template <typename Handle, typename Traits>
class UniqueHandle {
  public:
    UniqueHandle() noexcept = default;
    explicit UniqueHandle(Handle h) noexcept : handle_(h) {}
    ~UniqueHandle() { reset(); }

    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(std::exchange(other.handle_, Handle{})) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset(std::exchange(other.handle_, Handle{}));
        }
        return *this;
    }

    Handle get() const noexcept { return handle_; }
    explicit operator bool() const noexcept { return handle_ != Handle{}; }
    // Gives the handle up to a new owner, such as the clipboard.
    [[nodiscard]] Handle release() noexcept { return std::exchange(handle_, Handle{}); }
    void reset(Handle h = Handle{}) noexcept {
        if (handle_ != Handle{}) {
            Traits::Close(handle_);
        }
        handle_ = h;
    }

  private:
    Handle handle_{};
};

struct GdiObjectTraits {
    static void Close(HGDIOBJ h) noexcept { DeleteObject(h); }
};
struct CursorTraits {
    static void Close(HCURSOR h) noexcept { DestroyCursor(h); }
};
struct IconTraits {
    static void Close(HICON h) noexcept { DestroyIcon(h); }
};
struct MenuTraits {
    static void Close(HMENU h) noexcept { DestroyMenu(h); }
};
struct EnhMetaFileTraits {
    static void Close(HENHMETAFILE h) noexcept { DeleteEnhMetaFile(h); }
};
struct GlobalMemoryTraits {
    static void Close(HGLOBAL h) noexcept { GlobalFree(h); }
};
struct MemoryDCTraits {
    static void Close(HDC h) noexcept { DeleteDC(h); }
};
struct FontResourceTraits {
    static void Close(HANDLE h) noexcept { RemoveFontMemResourceEx(h); }
};

using UniqueFont = UniqueHandle<HFONT, GdiObjectTraits>;
using UniqueBrush = UniqueHandle<HBRUSH, GdiObjectTraits>;
using UniqueCursor = UniqueHandle<HCURSOR, CursorTraits>;
using UniqueIcon = UniqueHandle<HICON, IconTraits>;
using UniqueBitmap = UniqueHandle<HBITMAP, GdiObjectTraits>;
using UniqueMenu = UniqueHandle<HMENU, MenuTraits>;
using UniqueEnhMetaFile = UniqueHandle<HENHMETAFILE, EnhMetaFileTraits>;
using UniqueGlobal = UniqueHandle<HGLOBAL, GlobalMemoryTraits>;
// A DC of CreateCompatibleDC or CreateDC.
using UniqueDC = UniqueHandle<HDC, MemoryDCTraits>;
// A font added to this process alone with AddFontMemResourceEx.
using UniqueFontResource = UniqueHandle<HANDLE, FontResourceTraits>;

// A window's device context, from GetDC to ReleaseDC.
class WindowDC {
  public:
    explicit WindowDC(HWND hwnd) noexcept : hwnd_(hwnd), dc_(GetDC(hwnd)) {}
    ~WindowDC() {
        if (dc_) {
            ReleaseDC(hwnd_, dc_);
        }
    }
    WindowDC(const WindowDC&) = delete;
    WindowDC& operator=(const WindowDC&) = delete;

    HDC get() const noexcept { return dc_; }

  private:
    HWND hwnd_;
    HDC dc_;
};

// Selects an object into a DC for one scope and puts the previous one back.
class SelectedObject {
  public:
    SelectedObject(HDC dc, HGDIOBJ obj) noexcept : dc_(dc), previous_(SelectObject(dc, obj)) {}
    ~SelectedObject() { SelectObject(dc_, previous_); }
    SelectedObject(const SelectedObject&) = delete;
    SelectedObject& operator=(const SelectedObject&) = delete;

  private:
    HDC dc_;
    HGDIOBJ previous_;
};

}  // namespace codbar
