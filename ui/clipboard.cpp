/*
 * Opens and empties the clipboard in a constructor, lets each Put call add one format, and closes
 * it in the destructor. Data travels in a movable global block or a metafile held by an owning
 * handle, released only after SetClipboardData succeeds, so a refused one is freed. The Put calls
 * return false when open_ is false.
 */
#include "clipboard.h"

#include <cstring>
#include <string>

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

// Movable global memory holding `bytes`, as SetClipboardData wants it.
UniqueGlobal GlobalCopy(const void* bytes, SIZE_T size) {
    UniqueGlobal memory(GlobalAlloc(GMEM_MOVEABLE, size));
    if (!memory) {
        return memory;
    }
    void* data = GlobalLock(memory.get());
    if (!data) {
        return UniqueGlobal();
    }
    std::memcpy(data, bytes, size);
    GlobalUnlock(memory.get());
    return memory;
}

bool PutGlobal(UINT format, UniqueGlobal memory) {
    if (!memory || !SetClipboardData(format, memory.get())) {
        return false;
    }
    (void)memory.release();  // the clipboard's now
    return true;
}

}  // namespace

ClipboardTransaction::ClipboardTransaction(HWND owner) {
    if (!OpenClipboardBriefly(owner)) {
        return;
    }
    if (!EmptyClipboard()) {
        // The destructor closes only when open_ is true, so this path closes for itself.
        CloseClipboard();
        return;
    }
    open_ = true;
}

ClipboardTransaction::~ClipboardTransaction() {
    if (open_) {
        CloseClipboard();
    }
}

bool ClipboardTransaction::PutUnicodeText(std::wstring_view text) {
    // A view need not end in a null but this copy does, and size() + 1 takes it along: "123" gives
    // 4 units, 8 bytes.
    std::wstring terminated(text);
    return open_ && PutGlobal(CF_UNICODETEXT,
                              GlobalCopy(terminated.c_str(), (text.size() + 1) * sizeof(wchar_t)));
}

bool ClipboardTransaction::PutBytes(UINT format, std::span<const std::uint8_t> bytes) {
    // RegisterClipboardFormatW returns 0 when it fails; such a format is refused here.
    return open_ && format != 0 && !bytes.empty() &&
           PutGlobal(format, GlobalCopy(bytes.data(), bytes.size()));
}

bool ClipboardTransaction::PutEnhMetaFile(UniqueEnhMetaFile metafile) {
    if (!open_ || !metafile || !SetClipboardData(CF_ENHMETAFILE, metafile.get())) {
        return false;
    }
    (void)metafile.release();
    return true;
}

bool ReplaceClipboardText(HWND owner, std::wstring_view text) {
    ClipboardTransaction clipboard(owner);
    // Empty text succeeds once the clipboard is open, as the constructor has already emptied it.
    return clipboard.isOpen() && (text.empty() || clipboard.PutUnicodeText(text));
}

}  // namespace codbar
