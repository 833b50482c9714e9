// What a program that holds the kit's files does to an uninstall, for the package tests:
//   file_lock.exe hold PATH                 opens PATH with no sharing, as a program that will not
//                                           let go of it; prints "held", then keeps it until its
//                                           standard input ends
//   file_lock.exe delete-at-restart PATH... marks each PATH for deletion at the next start of
//                                           Windows, as an uninstaller does with a file in use
// Exit status 0, or 1 with a message when a step failed.
#include <windows.h>

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc >= 3 && std::wcscmp(argv[1], L"hold") == 0) {
        HANDLE file = CreateFileW(argv[2], GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            std::fwprintf(stderr, L"file_lock: cannot open %ls (error %lu)\n", argv[2],
                          GetLastError());
            return 1;
        }
        std::puts("held");
        std::fflush(stdout);
        char buffer[64];
        while (std::fread(buffer, 1, sizeof buffer, stdin) > 0) {
        }
        CloseHandle(file);
        return 0;
    }
    if (argc >= 3 && std::wcscmp(argv[1], L"delete-at-restart") == 0) {
        for (int i = 2; i < argc; ++i) {
            if (!MoveFileExW(argv[i], nullptr, MOVEFILE_DELAY_UNTIL_REBOOT)) {
                std::fwprintf(stderr, L"file_lock: cannot mark %ls (error %lu)\n", argv[i],
                              GetLastError());
                return 1;
            }
        }
        return 0;
    }
    std::fputs("usage: file_lock.exe hold PATH | delete-at-restart PATH...\n", stderr);
    return 2;
}
