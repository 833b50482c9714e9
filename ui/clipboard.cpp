#include "clipboard.h"

#include <cstring>

namespace codbar {
namespace {

// About a quarter of a second in all: long enough for a clipboard viewer to let go, short
// enough that the window never seems to hang.
constexpr int kOpenAttempts = 10;
constexpr DWORD kRetryDelayMs = 25;

bool OpenClipboardBriefly(HWND owner) {
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        if (OpenClipboard(owner)) {
            return true;
        }
        Sleep(kRetryDelayMs);
    }
    return false;
}

bool PutUnicodeText(std::wstring_view text) {
    const SIZE_T bytes = (text.size() + 1) * sizeof(wchar_t);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes);
    if (!memory) {
        return false;
    }
    if (void* data = GlobalLock(memory)) {
        std::memcpy(data, text.data(), text.size() * sizeof(wchar_t));
        static_cast<wchar_t*>(data)[text.size()] = L'\0';
        GlobalUnlock(memory);
        // On success the clipboard owns the memory.
        if (SetClipboardData(CF_UNICODETEXT, memory)) {
            return true;
        }
    }
    GlobalFree(memory);
    return false;
}

}  // namespace

bool ReplaceClipboardText(HWND owner, std::wstring_view text) {
    if (!OpenClipboardBriefly(owner)) {
        return false;
    }
    bool done = EmptyClipboard() != FALSE;
    if (done && !text.empty()) {
        done = PutUnicodeText(text);
    }
    CloseClipboard();
    return done;
}

}  // namespace codbar
