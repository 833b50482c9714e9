#include "copy_picture.h"

#include <utility>

#include "barcode_picture.h"
#include "clipboard.h"

namespace codbar {

bool CopyBarcodePicture(HWND owner, std::string_view digits, std::wstring_view code) {
    if (digits.empty()) {
        return ReplaceClipboardText(owner, {});
    }
    // Drawn before the clipboard is opened, so that other programs wait on it no longer than
    // it takes to hand the formats over.
    BarcodePicture picture = DrawBarcodePicture(digits);
    const UINT pngFormat = RegisterClipboardFormatW(kPngClipboardFormatName);

    ClipboardTransaction clipboard(owner);
    if (!clipboard.isOpen()) {
        return false;
    }
    // A symbol too wide for the bitmaps goes without them.
    bool done = true;
    if (picture.metafile) {
        done = clipboard.PutEnhMetaFile(std::move(picture.metafile));
    }
    if (!picture.png.empty()) {
        done = clipboard.PutBytes(pngFormat, picture.png) && done;
        done = clipboard.PutBytes(CF_DIB, picture.dib) && done;
    }
    return clipboard.PutUnicodeText(code) && done;
}

}  // namespace codbar
