// The program's entry: creates the window and runs the event loop until it is closed.
#include <windows.h>

#include <commctrl.h>

#include "main_form.h"
#include "message_loop.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
    // Libraries load from the system folder only, never from the current or program folder.
    SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32);

    const INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);

    codbar::MainForm form;
    if (!form.Create(instance, showCommand)) {
        return 1;
    }
    return codbar::RunMessageLoop(form.hwnd(), form.accelerators());
}
