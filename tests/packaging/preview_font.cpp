// Starts a codbar.exe, waits for its window and prints the face of the font its preview box
// draws with ("preview font: NAME"), then closes the program and passes on its exit status.
// A font handle means something only in the process that made it, so a message hook from
// preview_font_hook.dll (beside this program) reads it inside codbar.exe.
//   preview_font.exe PATH\codbar.exe
#include <windows.h>

#include <cstdio>
#include <string>

#include "main_form.h"
#include "preview_font_query.h"

namespace {

// Passed through EnumWindows as its LPARAM: processId goes in, and found comes back, staying null
// until a window matches.
struct Search {
    DWORD processId;
    HWND found;
};

// Both checks matter: another running copy has a window of the same class, and one process can own
// several top-level windows. FALSE ends the enumeration at the first match.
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

// The preview's face as the hook reads it inside the program's thread, or "" when it cannot.
std::wstring PreviewFace(HWND window) {
    using codbar::testing::kPreviewFontBlock;
    // The block must exist before the hook runs, because the hook opens it by name and does not
    // create it. Windows hands out such page-file memory zeroed, so a first character of zero
    // means that no answer has come yet.
    HANDLE block = CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0,
                                      sizeof(wchar_t) * LF_FACESIZE, kPreviewFontBlock);
    auto* face =
        block ? static_cast<wchar_t*>(MapViewOfFile(block, FILE_MAP_ALL_ACCESS, 0, 0, 0)) : nullptr;
    std::wstring result;
    wchar_t hookPath[MAX_PATH]{};
    GetModuleFileNameW(nullptr, hookPath, MAX_PATH);
    // Overwrites this program's own file name, just after the last backslash, with the name of the
    // DLL.
    wcscpy(wcsrchr(hookPath, L'\\') + 1, L"preview_font_hook.dll");
    HMODULE hookModule = LoadLibraryW(hookPath);
    auto* hookProc = hookModule ? reinterpret_cast<HOOKPROC>(reinterpret_cast<void*>(
                                      GetProcAddress(hookModule, "PreviewFontHook")))
                                : nullptr;
    // Limits the hook to the thread that owns the window, the one that will take the query from
    // its queue.
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    HHOOK hook =
        hookProc ? SetWindowsHookExW(WH_GETMESSAGE, hookProc, hookModule, thread) : nullptr;
    if (face && hook) {
        const UINT query = RegisterWindowMessageW(codbar::testing::kPreviewFontQuery);
        // A WH_GETMESSAGE hook sees messages as they are taken from the queue, so the query is
        // posted, not sent. It is repeated because the program may still be busy starting: 100
        // tries of 100 ms give about 10 seconds. The hook's "?" ends the loop too, and a timeout
        // leaves the result empty.
        for (int attempt = 0; attempt < 100 && face[0] == L'\0'; ++attempt) {
            PostMessageW(window, query, 0, 0);
            Sleep(100);
        }
        result = face;
    } else {
        std::fprintf(stderr, "cannot hook the program (error %lu)\n", GetLastError());
    }
    // The hook goes before the DLL that holds its procedure, and the view before its mapping. The
    // result is already a copy, so it outlives the block.
    if (hook)
        UnhookWindowsHookEx(hook);
    if (hookModule)
        FreeLibrary(hookModule);
    if (face)
        UnmapViewOfFile(face);
    if (block)
        CloseHandle(block);
    return result;
}

// A length of -1 makes the size count the terminator: "Arial" gives 6, so the string gets 5
// characters and the second call writes the final zero onto the string's own terminator.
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
    // The quotes keep a path with spaces in one piece. CreateProcessW may write into the command
    // line, so it gets a writable buffer.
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
    // The window appears some time after the process starts; 200 tries of 50 ms wait about 10
    // seconds for it.
    for (int attempt = 0; attempt < 200 && !search.found; ++attempt) {
        EnumWindows(FindMainWindow, reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(50);
    }
    int status = 0;
    if (!search.found) {
        std::fputs("the program's window did not open\n", stderr);
        status = 1;
    } else {
        const std::wstring face = PreviewFace(search.found);
        if (face.empty() || face == L"?") {
            std::fputs("cannot read the preview's font\n", stderr);
            status = 1;
        } else {
            std::printf("preview font: %s\n", Utf8(face.c_str()).c_str());
        }
        // Sent even when the font could not be read, so that the program still ends by itself.
        // Without a window nothing is posted, and the wait below runs until the program exits or
        // is terminated.
        PostMessageW(search.found, WM_CLOSE, 0, 0);
    }
    DWORD exitCode = 1;
    if (WaitForSingleObject(program.hProcess, 10000) != WAIT_OBJECT_0) {
        std::fputs("the program did not end after WM_CLOSE\n", stderr);
        TerminateProcess(program.hProcess, 1);
        // Failures after the start give 1, including a nonzero exit of the program, whose own
        // value goes to stderr; 2 stands for wrong usage or a failed start.
        status = 1;
    } else if (GetExitCodeProcess(program.hProcess, &exitCode) && exitCode != 0) {
        std::fprintf(stderr, "the program ended with status %lu\n", exitCode);
        status = 1;
    }
    CloseHandle(program.hProcess);
    std::fflush(stdout);
    return status;
}
