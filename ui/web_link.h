// The maker's two web pages, opened in the user's browser through the shell.
#pragma once

#include <windows.h>

namespace codbar {

using ShellExecuteAFunction = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);

// The French page is the site's root; the English page is one page of it.
const char* FrenchPageUrl();
const char* EnglishPageUrl();

// ShellExecuteA of shell32.dll, bound at the first call; shell32 is loaded from the system
// folder only, never through the DLL search path. Null when it cannot be found.
ShellExecuteAFunction SystemShellExecuteA();

// Asks the shell to open `url` maximized, owned by `owner`. The result is ignored: a page that
// cannot be opened leaves everything as it was.
void OpenWebPage(ShellExecuteAFunction shellExecute, HWND owner, const char* url);

}  // namespace codbar
