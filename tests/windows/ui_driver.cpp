/*
 * Turns a test's keys, mouse moves and clicks into INPUT records, hands them to SendInput in
 * batches and then runs the thread's messages until the window settles, so the effects can be read
 * as soon as the call returns. SendInput feeds the desktop's input, not a given window: keys go to
 * whatever has the focus, so the window must be in the foreground first. The free functions read
 * back fonts and rectangles, build paths and exchange text with the clipboard.
 */
#include "ui_driver.h"

#include "message_loop.h"

namespace codbar::testing {
namespace {

void Send(std::vector<INPUT>& inputs) {
    // One call queues the whole batch in a row, so no other keyboard or mouse input can fall
    // between its events.
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

INPUT Key(WORD vk, bool up) {
    INPUT in{};
    in.type = INPUT_KEYBOARD;
    in.ki.wVk = vk;
    in.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
    in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return in;
}

POINT CentreOnScreen(HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

// A key pressed and let go, with modifiers held down around it.
void PushChord(std::vector<INPUT>& inputs, WORD vk, std::initializer_list<WORD> modifiers) {
    for (WORD m : modifiers) inputs.push_back(Key(m, false));
    inputs.push_back(Key(vk, false));
    inputs.push_back(Key(vk, true));
    // Modifiers are let go in the reverse order: with {VK_CONTROL, VK_SHIFT}, Shift comes up
    // before Ctrl.
    for (auto m = std::rbegin(modifiers); m != std::rend(modifiers); ++m) {
        inputs.push_back(Key(*m, true));
    }
}

}  // namespace

void UiDriver::Pump() const {
    // Timers (the caret's blink among them) fire all the time and do not count as work; the
    // window is idle when nothing else has come for three rounds. The deadline keeps a window
    // that never settles from hanging the test.
    constexpr UINT kSystemTimer = 0x0118;
    const ULONGLONG deadline = GetTickCount64() + 10'000;
    for (int idleRounds = 0; idleRounds < 3 && GetTickCount64() < deadline;) {
        MSG msg{};
        bool worked = false;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                // The quit message is noted and dropped, not obeyed, so what is still queued
                // behind it gets handled too.
                quitPosted_ = true;
                continue;
            }
            worked = worked || (msg.message != WM_TIMER && msg.message != kSystemTimer);
            DispatchToWindow(window_, accelerators_, msg);
        }
        if (worked) {
            idleRounds = 0;
        } else {
            ++idleRounds;
            // Sleeps up to 10 ms, less if something arrives. Timers are left out of the wake mask,
            // or a blinking caret would cut the wait short.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT & ~QS_TIMER);
        }
    }
}

void UiDriver::Type(std::wstring_view text) const {
    for (wchar_t c : text) {
        // With KEYEVENTF_UNICODE the scan code field carries a UTF-16 unit and wVk stays 0, so the
        // text does not depend on the keyboard layout. A character outside the BMP goes as two
        // units, one after the other.
        std::vector<INPUT> inputs(2);
        for (int i = 0; i < 2; ++i) {
            inputs[i].type = INPUT_KEYBOARD;
            inputs[i].ki.wScan = c;
            inputs[i].ki.dwFlags = KEYEVENTF_UNICODE | (i == 1 ? KEYEVENTF_KEYUP : 0);
        }
        Send(inputs);
        Pump();
    }
}

void UiDriver::Press(WORD vk, std::initializer_list<WORD> modifiers) const {
    std::vector<INPUT> inputs;
    PushChord(inputs, vk, modifiers);
    Send(inputs);
    Pump();
}

void UiDriver::PressThenPress(WORD vk, std::initializer_list<WORD> modifiers,
                              std::initializer_list<WORD> keys) const {
    std::vector<INPUT> inputs;
    PushChord(inputs, vk, modifiers);
    for (WORD key : keys) PushChord(inputs, key, {});
    Send(inputs);
    Pump();
}

void UiDriver::MoveMouseOver(HWND control) const {
    const POINT p = CentreOnScreen(control);
    SetCursorPos(p.x, p.y);
    std::vector<INPUT> inputs(1);
    inputs[0].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_MOVE;  // a relative move of 0: the cursor is already there
    Send(inputs);
    Pump();
}

void UiDriver::Click(HWND control) const {
    // The move is pumped before the button goes down, so the window has dealt with the hover by
    // then.
    MoveMouseOver(control);
    std::vector<INPUT> inputs(2);
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_LEFTUP;
    Send(inputs);
    Pump();
}

void UiDriver::RightClickThenPress(HWND control, std::initializer_list<WORD> keys) const {
    MoveMouseOver(control);
    std::vector<INPUT> inputs(2);
    inputs[0].type = inputs[1].type = INPUT_MOUSE;
    inputs[0].mi.dwFlags = MOUSEEVENTF_RIGHTDOWN;
    inputs[1].mi.dwFlags = MOUSEEVENTF_RIGHTUP;
    for (WORD key : keys) PushChord(inputs, key, {});
    Send(inputs);
    Pump();
}

std::wstring UiDriver::Text(ControlId id) const {
    HWND control = Get(id);
    // One more than the length, for the terminating null; the count GetWindowTextW returns then
    // trims it off. An empty box gives a buffer of 1 and a result of size 0.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(control, text.data(), static_cast<int>(text.size()))));
    return text;
}

std::vector<int> UiDriver::Codes(ControlId id) const {
    std::vector<int> codes;
    for (wchar_t c : Text(id)) codes.push_back(static_cast<int>(c));
    return codes;
}

LOGFONTW FontOf(HWND control) {
    LOGFONTW lf{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)), sizeof(lf), &lf);
    return lf;
}

RECT RectInClient(HWND window, HWND control) {
    RECT r{};
    GetWindowRect(control, &r);
    // A RECT is laid out as two POINTs, hence the cast and the count of 2.
    MapWindowPoints(HWND_DESKTOP, window, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

std::wstring PathBesideTestProgram(std::wstring_view fileName) {
    std::wstring path(MAX_PATH, L'\0');
    path.resize(GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size())));
    path.resize(path.find_last_of(L"\\/") + 1);
    return path.append(fileName);
}

std::wstring PathOfUserFile(std::wstring_view fileName) {
    const std::wstring relative = PathBesideTestProgram(L"..\\bin\\").append(fileName);
    std::wstring path(MAX_PATH, L'\0');
    // Folds the ".." away, so test-bin\..\bin\codbar.exe comes out as bin\codbar.exe. It works on
    // the text alone and does not check that the file exists.
    path.resize(
        GetFullPathNameW(relative.c_str(), static_cast<DWORD>(path.size()), path.data(), nullptr));
    return path;
}

void SetClipboardText(std::wstring_view text) {
    // Another program may have the clipboard open for a moment, so opening is retried for about
    // half a second.
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    EmptyClipboard();
    // The clipboard takes movable global memory, and CF_UNICODETEXT has to end in a null, hence
    // the extra character.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    auto* data = static_cast<wchar_t*>(GlobalLock(memory));
    text.copy(data, text.size());
    data[text.size()] = L'\0';
    GlobalUnlock(memory);
    // From here the system owns the memory, which is why it is not freed.
    SetClipboardData(CF_UNICODETEXT, memory);
    CloseClipboard();
}

std::wstring ClipboardText() {
    std::wstring text;
    for (int attempt = 0; attempt < 50 && !OpenClipboard(nullptr); ++attempt) Sleep(10);
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        // The handle still belongs to the clipboard: the text is copied out before the clipboard
        // closes, and the memory is unlocked but not freed.
        text = static_cast<const wchar_t*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

}  // namespace codbar::testing
