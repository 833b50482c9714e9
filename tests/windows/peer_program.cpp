// Another program, for the tests that need one beside the window:
//   peer_program read     prints the clipboard's Unicode text as hexadecimal codes, then "ansi:"
//                          and the ANSI text's bytes the same way; exit status 2 when there is
//                          no text
//   peer_program hold MS  keeps the clipboard open for MS milliseconds, announcing "held" on
//                          stdout once it has it
//   peer_program font F   exit status 0 when this program sees the font family F, 1 when not
//   peer_program pictures prints the sizes in bytes of the enhanced metafile, the PNG and the
//                          DIB on the clipboard, then its Unicode text as hexadecimal codes:
//                          "emf N png N dib N text C C ..."; exit status 2 when one is missing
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

SIZE_T GlobalBytes(UINT format) {
    HANDLE memory = GetClipboardData(format);
    return memory ? GlobalSize(memory) : 0;
}

int Pictures() {
    if (!OpenClipboard(nullptr))
        return 3;
    auto metafile = static_cast<HENHMETAFILE>(GetClipboardData(CF_ENHMETAFILE));
    const UINT metafileBytes = metafile ? GetEnhMetaFileBits(metafile, 0, nullptr) : 0;
    const SIZE_T png = GlobalBytes(RegisterClipboardFormatW(L"PNG"));
    const SIZE_T dib = GlobalBytes(CF_DIB);
    std::printf("emf %u png %zu dib %zu text", metafileBytes, png, dib);
    HANDLE unicode = GetClipboardData(CF_UNICODETEXT);
    if (unicode) {
        for (auto* c = static_cast<const wchar_t*>(GlobalLock(unicode)); *c; ++c) {
            std::printf(" %x", static_cast<unsigned>(*c));
        }
        GlobalUnlock(unicode);
    }
    std::printf("\n");
    CloseClipboard();
    return metafileBytes && png && dib && unicode ? 0 : 2;
}

}  // namespace

int CALLBACK FoundFamily(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

int SeesFont(const char* family) {
    LOGFONTW lf{};
    lf.lfCharSet = DEFAULT_CHARSET;
    MultiByteToWideChar(CP_UTF8, 0, family, -1, lf.lfFaceName, LF_FACESIZE - 1);
    bool found = false;
    HDC screen = GetDC(nullptr);
    EnumFontFamiliesExW(screen, &lf, FoundFamily, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found ? 0 : 1;
}

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "read") == 0)
        return Read();
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0)
        return Hold(std::strtoul(argv[2], nullptr, 10));
    if (argc >= 3 && std::strcmp(argv[1], "font") == 0)
        return SeesFont(argv[2]);
    if (argc >= 2 && std::strcmp(argv[1], "pictures") == 0)
        return Pictures();
    std::fprintf(stderr, "usage: peer_program read | hold MILLISECONDS | font FAMILY | pictures\n");
    return 64;
}
