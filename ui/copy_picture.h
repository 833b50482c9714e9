// "Copier l'image / Copy picture": the barcode on the clipboard as pictures, with the code string.
#pragma once

#include <windows.h>

#include <string_view>

namespace codbar {

// The clipboard format name under which programs exchange PNG files.
inline constexpr wchar_t kPngClipboardFormatName[] = L"PNG";

// In one clipboard transaction: empties the clipboard, then puts the barcode of `digits` (an
// even number of digits, check digit included) as an enhanced metafile, as PNG and as a
// device-independent bitmap, and `code`, its code string, as Unicode text. The pictures come
// first, so that a program that pastes the first format it knows gets a picture. A symbol of
// more than 450 digits has no bitmaps. With no digits the clipboard is only emptied. False
// when the clipboard could not be opened or a format not put.
bool CopyBarcodePicture(HWND owner, std::string_view digits, std::wstring_view code);

}  // namespace codbar
