// Runs a program and reports the WM_SETTINGCHANGE broadcasts that arrived while it ran:
//   setting_change.exe PROGRAM [ARGUMENTS...]
// prints one line "WM_SETTINGCHANGE <area>" per broadcast (the area is the lParam text, e.g.
// Environment), and exits with the program's exit status.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

LRESULT CALLBACK Listen(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_SETTINGCHANGE) {
        const auto* area = reinterpret_cast<const wchar_t*>(lparam);
        std::printf("WM_SETTINGCHANGE %s\n", area ? Utf8(area).c_str() : "(none)");
        std::fflush(stdout);
        return 0;
    }
    return DefWindowProcW(window, message, wparam, lparam);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 2) {
        std::fputs("usage: setting_change.exe PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    // A hidden top-level window: HWND_BROADCAST reaches top-level windows only.
    WNDCLASSW type{};
    type.lpfnWndProc = Listen;
    type.hInstance = GetModuleHandleW(nullptr);
    type.lpszClassName = L"CodbarSettingChangeListener";
    RegisterClassW(&type);
    HWND listener = CreateWindowExW(0, type.lpszClassName, L"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr,
                                    nullptr, type.hInstance, nullptr);
    if (!listener) {
        std::fputs("could not create the listening window\n", stderr);
        return 2;
    }

    std::wstring command = L"\"" + std::wstring(argv[1]) + L"\"";
    for (int i = 2; i < argc; ++i) command += L" " + std::wstring(argv[i]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        std::fprintf(stderr, "could not start the program (error %lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(child.hThread);
    // Serve the broadcasts until the program has ended, and those already queued after it.
    for (;;) {
        const DWORD woken =
            MsgWaitForMultipleObjects(1, &child.hProcess, FALSE, INFINITE, QS_ALLINPUT);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        if (woken == WAIT_OBJECT_0)
            break;
    }
    DWORD status = 1;
    GetExitCodeProcess(child.hProcess, &status);
    CloseHandle(child.hProcess);
    DestroyWindow(listener);
    return static_cast<int>(status);
}
