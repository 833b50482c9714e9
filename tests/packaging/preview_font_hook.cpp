// Loaded into codbar.exe's process by preview_font.exe's message hook: on the query message it
// reads the font the preview box was given (WM_GETFONT, GetObjectW, which only work inside the
// process that made the font) and writes the face name into the shared block the prober made.
#include <windows.h>

#include <cwchar>

#include "layout.h"
#include "preview_font_query.h"

extern "C" __declspec(dllexport) LRESULT CALLBACK
    PreviewFontHook(int code, WPARAM wParam, LPARAM lParam) {
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == HC_ACTION && wParam == PM_REMOVE &&
        message->message == RegisterWindowMessageW(codbar::testing::kPreviewFontQuery)) {
        HANDLE block = OpenFileMappingW(FILE_MAP_WRITE, FALSE, codbar::testing::kPreviewFontBlock);
        if (block) {
            if (auto* face = static_cast<wchar_t*>(
                    MapViewOfFile(block, FILE_MAP_WRITE, 0, 0, sizeof(wchar_t) * LF_FACESIZE))) {
                HWND preview =
                    GetDlgItem(message->hwnd, static_cast<int>(codbar::ControlId::label1));
                LOGFONTW font{};
                const auto handle =
                    reinterpret_cast<HFONT>(SendMessageW(preview, WM_GETFONT, 0, 0));
                if (preview && handle && GetObjectW(handle, sizeof(font), &font)) {
                    wcsncpy(face, font.lfFaceName, LF_FACESIZE - 1);
                } else {
                    wcscpy(face, L"?");
                }
                UnmapViewOfFile(face);
            }
            CloseHandle(block);
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}
