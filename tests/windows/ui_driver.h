// Drives the real window the way a user does: keystrokes and mouse clicks go through SendInput
// and the window's own event loop, so focus, access keys and Tab behave as in the program.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <vector>

#include "layout.h"
#include "main_form.h"

namespace codbar::testing {

class UiDriver {
  public:
    // `accelerators`: the window's keyboard shortcuts, when it runs in this process.
    explicit UiDriver(HWND window, HACCEL accelerators = nullptr)
        : window_(window), accelerators_(accelerators) {}

    // Handles every queued message until the window has been idle for a moment.
    void Pump() const;

    void Type(std::wstring_view text) const;
    // A key with optional modifiers held down, e.g. Press('V', {VK_CONTROL}).
    void Press(WORD vk, std::initializer_list<WORD> modifiers = {}) const;
    void Click(HWND control) const;
    // A right click in the middle of `control`, or a key with modifiers, then `keys` pressed one
    // after the other, all queued at once: a menu that the click or the key opens reads them in
    // its own loop.
    void RightClickThenPress(HWND control, std::initializer_list<WORD> keys) const;
    void PressThenPress(WORD vk, std::initializer_list<WORD> modifiers,
                        std::initializer_list<WORD> keys) const;
    void MoveMouseOver(HWND control) const;

    HWND Get(ControlId id) const { return GetDlgItem(window_, static_cast<int>(id)); }
    std::wstring Text(ControlId id) const;
    // The text of a box as the code string's character codes.
    std::vector<int> Codes(ControlId id) const;

    // True when a WM_QUIT reached the event loop since the driver was made.
    bool QuitPosted() const { return quitPosted_; }

  private:
    HWND window_;
    HACCEL accelerators_;
    mutable bool quitPosted_ = false;
};

// The font a control draws with, as it was asked for.
LOGFONTW FontOf(HWND control);

// A control's rectangle in the client coordinates of `window`.
RECT RectInClient(HWND window, HWND control);

// The Windows path of a file next to the running test program.
std::wstring PathBesideTestProgram(std::wstring_view fileName);

// The Windows path of a file the build makes for users, such as codbar.exe: they are in bin/,
// beside the test programs' folder test-bin/.
std::wstring PathOfUserFile(std::wstring_view fileName);

void SetClipboardText(std::wstring_view text);
std::wstring ClipboardText();

}  // namespace codbar::testing
