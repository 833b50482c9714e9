#pragma once

#include <windows.h>

namespace codbar {

// Hands one queued message to `window`'s keyboard interface (Tab, access keys) or dispatches it.
void DispatchToWindow(HWND window, MSG& msg);

// Runs the event loop until WM_QUIT and returns its exit code.
int RunMessageLoop(HWND window);

}  // namespace codbar
