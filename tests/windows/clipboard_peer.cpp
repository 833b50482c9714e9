// Another program on the clipboard, for the tests of Copy:
//   clipboard_peer read   prints the Unicode text as hexadecimal codes, then "ansi:" and the ANSI
//                          text's bytes the same way; exit status 2 when there is no text
//   clipboard_peer hold MS keeps the clipboard open for MS milliseconds, announcing "held" on
//                          stdout once it has it
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

int Read() {
    if (!OpenClipboard(nullptr))
        return 3;
    int status = 2;
    if (HANDLE unicode = GetClipboardData(CF_UNICODETEXT)) {
        for (auto* c = static_cast<const wchar_t*>(GlobalLock(unicode)); *c; ++c) {
            std::printf("%x ", static_cast<unsigned>(*c));
        }
        GlobalUnlock(unicode);
        status = 0;
    }
    std::printf("ansi:");
    if (HANDLE ansi = GetClipboardData(CF_TEXT)) {
        for (auto* c = static_cast<const unsigned char*>(GlobalLock(ansi)); *c; ++c) {
            std::printf(" %x", static_cast<unsigned>(*c));
        }
        GlobalUnlock(ansi);
    }
    std::printf("\n");
    CloseClipboard();
    return status;
}

int Hold(DWORD milliseconds) {
    while (!OpenClipboard(nullptr)) Sleep(5);
    std::printf("held\n");
    std::fflush(stdout);
    Sleep(milliseconds);
    CloseClipboard();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "read") == 0)
        return Read();
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0)
        return Hold(std::strtoul(argv[2], nullptr, 10));
    std::fprintf(stderr, "usage: clipboard_peer read | hold MILLISECONDS\n");
    return 64;
}
