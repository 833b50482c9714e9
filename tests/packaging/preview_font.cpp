// Starts a codbar.exe, waits for its window and prints the face of the font its preview box
// draws with ("preview font: NAME"), then closes the program and passes on its exit status.
//   preview_font.exe PATH\codbar.exe
#include <windows.h>

#include <cstdio>
#include <string>

#include "layout.h"
#include "main_form.h"

namespace {

struct Search {
    DWORD processId;
    HWND found;
};

BOOL CALLBACK FindMainWindow(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<Search*>(param);
    DWORD owner = 0;
    GetWindowThreadProcessId(hwnd, &owner);
    wchar_t className[64]{};
    GetClassNameW(hwnd, className, 64);
    if (owner == search->processId && wcscmp(className, codbar::MainForm::kClassName) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 2) {
        std::fputs("usage: preview_font.exe PATH\\codbar.exe\n", stderr);
        return 2;
    }
    std::wstring commandLine = L"\"" + std::wstring(argv[1]) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION program{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program)) {
        std::fprintf(stderr, "cannot start the program (error %lu)\n", GetLastError());
        return 2;
    }
    CloseHandle(program.hThread);

    Search search{program.dwProcessId, nullptr};
    for (int attempt = 0; attempt < 200 && !search.found; ++attempt) {
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found) Sleep(50);
    }
    int status = 0;
    if (!search.found) {
        std::fputs("the program's window did not open\n", stderr);
        status = 1;
    } else {
        HWND preview = GetDlgItem(search.found, static_cast<int>(codbar::ControlId::label1));
        LOGFONTW font{};
        const auto handle = reinterpret_cast<HFONT>(SendMessageW(preview, WM_GETFONT, 0, 0));
        if (!preview || !handle || !GetObjectW(handle, sizeof(font), &font)) {
            std::fputs("cannot read the preview's font\n", stderr);
            status = 1;
        } else {
            std::printf("preview font: %s\n", Utf8(font.lfFaceName).c_str());
        }
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    DWORD exitCode = 1;
    if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fputs("the program did not end after WM_CLOSE\n", stderr);
        TerminateProcess(program.hProcess, 1);
        status = 1;
    } else if (GetExitCodeProcess(program.hProcess, &exitCode) && exitCode != 0) {
        std::fprintf(stderr, "the program ended with status %lu\n", exitCode);
        status = 1;
    }
    CloseHandle(program.hProcess);
    std::fflush(stdout);
    return status;
}
