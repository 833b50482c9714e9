// The font the preview box draws the barcode in.
#pragma once

#include <windows.h>

#include "win_handles.h"

namespace codbar {

// The barcode font installed on the machine, when there is one, or else the program's own
// "Barlab ITF" from its resources, made available to this process alone for as long as the
// object lives. Nothing is installed and no file is written.
class BarcodeFont {
  public:
    static constexpr wchar_t kInstalledFace[] = L"Code 2 de 5 entrelacé";
    static constexpr wchar_t kOwnFace[] = L"Barlab ITF";

    BarcodeFont() = default;
    BarcodeFont(const BarcodeFont&) = delete;
    BarcodeFont& operator=(const BarcodeFont&) = delete;

    // Chooses the face; call once the window exists.
    void Choose(HINSTANCE instance);

    // The LOGFONT of the preview: 90 points at `dpi`, normal weight.
    UniqueFont Make(UINT dpi) const;

    const wchar_t* face() const { return ownFont_ ? kOwnFace : kInstalledFace; }
    bool usesOwnFont() const { return static_cast<bool>(ownFont_); }

    // Gives the private font back; the fonts made from it must be deleted first.
    void Release() { ownFont_.reset(); }

  private:
    UniqueFontResource ownFont_;
};

bool IsFontFamilyInstalled(const wchar_t* face);

}  // namespace codbar
