#include "message_loop.h"

namespace codbar {

void DispatchToWindow(HWND window, HACCEL accelerators, MSG& msg) {
    if (window && IsWindow(window)) {
        // The shortcuts hold from whichever control has the focus.
        if (accelerators && TranslateAcceleratorW(window, accelerators, &msg)) {
            return;
        }
        // The dialog keyboard interface gives Tab and Shift+Tab through the controls in z-order
        // and the Alt access keys of the buttons, as in a dialog box.
        if (IsDialogMessageW(window, &msg)) {
            return;
        }
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
}

int RunMessageLoop(HWND window, HACCEL accelerators) {
    MSG msg{};
    BOOL result;
    while ((result = GetMessageW(&msg, nullptr, 0, 0)) != 0) {
        if (result == -1) {
            return 1;
        }
        DispatchToWindow(window, accelerators, msg);
    }
    return static_cast<int>(msg.wParam);
}

}  // namespace codbar
