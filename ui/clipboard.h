// Putting things on the clipboard: one transaction that empties it and then puts every format of
// one copy, so that a program that pastes sees all of them or none.
#pragma once

#include <windows.h>

#include <cstdint>
#include <span>
#include <string_view>

#include "win_handles.h"

namespace codbar {

// Opens the clipboard for `owner` and empties it; closes it when the object goes. When another
// program holds the clipboard open, tries again for a short while and then gives up: isOpen()
// is false and nothing is changed.
class ClipboardTransaction {
  public:
    explicit ClipboardTransaction(HWND owner);
    ~ClipboardTransaction();
    ClipboardTransaction(const ClipboardTransaction&) = delete;
    ClipboardTransaction& operator=(const ClipboardTransaction&) = delete;

    // Open, and emptied.
    bool isOpen() const { return open_; }

    // Each of these puts one format and is false when it could not. The clipboard takes the
    // memory or the metafile over only when it accepts it; otherwise it is freed here.
    bool PutUnicodeText(std::wstring_view text);
    bool PutBytes(UINT format, std::span<const std::uint8_t> bytes);
    bool PutEnhMetaFile(UniqueEnhMetaFile metafile);

  private:
    bool open_ = false;
};

// Empties the clipboard, then puts `text` on it as Unicode text (Windows derives the ANSI text
// from it); an empty text leaves the clipboard empty. False when the clipboard could not be
// opened or the text not put.
bool ReplaceClipboardText(HWND owner, std::wstring_view text);

}  // namespace codbar
