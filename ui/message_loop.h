#pragma once

#include <windows.h>

namespace codbar {

// Hands one queued message to `window`'s keyboard shortcuts (`accelerators`, may be null), then
// to its keyboard interface (Tab, access keys), or else dispatches it.
void DispatchToWindow(HWND window, HACCEL accelerators, MSG& msg);

// Runs the event loop until WM_QUIT and returns its exit code.
int RunMessageLoop(HWND window, HACCEL accelerators);

}  // namespace codbar
