// Prints the font families this Windows session offers, one per line in UTF-8, as any program
// enumerating them sees them (EnumFontFamiliesExW over every character set).
#include <windows.h>

#include <cstdio>
#include <set>
#include <string>

namespace {

std::string Utf8(const wchar_t* text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM families) {
    reinterpret_cast<std::set<std::string>*>(families)->insert(Utf8(font->lfFaceName));
    return 1;
}

}  // namespace

int wmain() {
    HDC screen = GetDC(nullptr);
    if (!screen) {
        std::fputs("no screen device context\n", stderr);
        return 2;
    }
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    std::set<std::string> families;
    EnumFontFamiliesExW(screen, &all, AddFamily, reinterpret_cast<LPARAM>(&families), 0);
    ReleaseDC(nullptr, screen);
    for (const std::string& family : families) std::printf("%s\n", family.c_str());
    return families.empty() ? 1 : 0;
}
