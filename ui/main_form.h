// The program's one window: the input box, the check-digit option, the two boxes that show the
// code string, the bilingual captions and the two web links.
#pragma once

#include <windows.h>

#include <array>
#include <string>

#include "barcode_font.h"
#include "layout.h"
#include "web_link.h"
#include "win_handles.h"

namespace codbar {

class MainForm {
  public:
    static constexpr wchar_t kClassName[] = L"CodbarMainForm";

    MainForm() = default;
    ~MainForm();
    MainForm(const MainForm&) = delete;
    MainForm& operator=(const MainForm&) = delete;

    // Registers the window class once per process.
    static bool Register(HINSTANCE instance);

    // Creates the window with its controls and shows it; false when Windows refuses.
    bool Create(HINSTANCE instance, int showCommand);

    HWND hwnd() const { return hwnd_; }
    // The window's keyboard shortcuts, for the event loop.
    HACCEL accelerators() const { return accelerators_; }
    HWND Control(ControlId id) const;

    // Replaces the shell call of the web links, for tests; null restores the real one.
    void SetShellExecuteForTesting(ShellExecuteAFunction shellExecute) {
        shellExecuteForTesting_ = shellExecute;
    }

  private:
    static LRESULT CALLBACK WindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept;
    static LRESULT CALLBACK PreviewBoxProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam,
                                           UINT_PTR id, DWORD_PTR form) noexcept;
    LRESULT HandleMessage(UINT msg, WPARAM wParam, LPARAM lParam) noexcept;

    // What the input and the option give: the digits encoded (check digit included) and the
    // code string; both empty when the input is refused.
    struct Conversion {
        std::string digits;
        std::wstring code;
    };
    Conversion Convert() const;

    bool OnCreate();
    void OnCommand(int id, int notification);
    LRESULT OnCtlColorStatic(HDC dc, HWND control);
    bool OnSetCursor(HWND underCursor);
    void OnDpiChanged(UINT dpi, const RECT& suggested);
    void OnActivate(bool active);
    void OnEndSession(bool ending);
    void OnDestroy();
    void OnNcDestroy();

    // Live conversion: every change of the input or of the option shows the new code string.
    void Text1_Change();
    void COkey_Click();

    // Commands.
    void Command2_Click();  // Copy
    void Command1_Click();  // Close
    void label1_Click();    // focus back to the input
    void label1_ContextMenu(POINT screen);
    void CopyPicture_Click();  // the barcode as a picture, and the code string as text
    void Label6_Click();       // French page
    void Label8_Click();       // English page
    ShellExecuteAFunction ShellExecuteA() const;

    void ApplyDpi(UINT dpi);
    HFONT FontFor(FontRole role) const;

    HWND hwnd_ = nullptr;
    HINSTANCE instance_ = nullptr;
    UINT dpi_ = 96;
    std::array<HWND, kControls.size()> controls_{};
    HWND focusBeforeDeactivation_ = nullptr;

    BarcodeFont barcodeFontChoice_;  // outlives the fonts made from it
    UniqueFont windowFont_;
    UniqueFont linkFont_;
    UniqueFont barcodeFont_;
    UniqueCursor linkCursor_;
    HACCEL accelerators_ = nullptr;  // a resource: Windows frees it with the program
    ShellExecuteAFunction shellExecuteForTesting_ = nullptr;
};

}  // namespace codbar
