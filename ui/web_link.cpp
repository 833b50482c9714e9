/*
 * Builds the two page addresses and opens one through whichever shell function the caller passes
 * in, normally the one looked up here.
 */
#include "web_link.h"

#include "site.h"

namespace codbar {

const char* FrenchPageUrl() { return "http://" CODBAR_SITE_HOST; }

const char* EnglishPageUrl() {
    return "http://" CODBAR_SITE_HOST "/informatique/codbar-en/codbar.htm";
}

ShellExecuteAFunction SystemShellExecuteA() {
    // The lookup runs once, so a null result is kept and not retried; shell32 stays loaded because
    // the pointer leads into it.
    static const ShellExecuteAFunction bound = [] {
        HMODULE shell32 = LoadLibraryExW(L"shell32.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
        FARPROC found = shell32 ? GetProcAddress(shell32, "ShellExecuteA") : nullptr;
        return reinterpret_cast<ShellExecuteAFunction>(reinterpret_cast<void*>(found));
    }();
    return bound;
}

void OpenWebPage(ShellExecuteAFunction shellExecute, HWND owner, const char* url) {
    if (shellExecute) {
        shellExecute(owner, "open", url, nullptr, nullptr, SW_SHOWMAXIMIZED);
    }
}

}  // namespace codbar
