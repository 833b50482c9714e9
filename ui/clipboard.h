#pragma once

#include <windows.h>

#include <string_view>

namespace codbar {

// Empties the clipboard, then puts `text` on it as Unicode text (Windows derives the ANSI text
// from it); an empty text leaves the clipboard empty. When another program holds the clipboard
// open, tries again for a short while and then gives up: false.
bool ReplaceClipboardText(HWND owner, std::wstring_view text);

}  // namespace codbar
