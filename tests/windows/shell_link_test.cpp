// The links through the real ShellExecuteA, as far as the desktop: Wine hands http URLs to the
// desktop's opener (xdg-open). The tests are registered twice in CMake, once with a stand-in
// opener first on PATH that records its argument in CODBAR_OPENER_LOG, once with no opener.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "window_fixture.h"

namespace codbar::testing {
namespace {

// The opener's log, a Unix path, as Wine shows it on drive Z:.
std::wstring OpenerLog() {
    const char* unixPath = std::getenv("CODBAR_OPENER_LOG");
    std::wstring path = L"Z:";
    for (const char* c = unixPath ? unixPath : ""; *c; ++c) {
        path += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    }
    return path;
}

std::string ReadOpenerLog() {
    std::ifstream in(OpenerLog().c_str());
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int VisibleWindowsOfThisThread() {
    int count = 0;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM counter) -> BOOL {
            if (IsWindowVisible(hwnd))
                ++*reinterpret_cast<int*>(counter);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&count));
    return count;
}

TEST_F(WindowTest, TheEnglishLinkReachesTheDesktopsUrlOpener) {
    ASSERT_NE(std::getenv("CODBAR_OPENER_LOG"), nullptr);
    DeleteFileW(OpenerLog().c_str());
    ui_.Click(Get(ControlId::Label8));
    std::string log;
    for (int attempt = 0; attempt < 150 && log.empty(); ++attempt) {
        ui_.Pump();
        log = ReadOpenerLog();
        if (log.empty())
            Sleep(100);
    }
    EXPECT_EQ(log, "http://barlab.example/informatique/codbar-en/codbar.htm\n");
    EXPECT_TRUE(IsWindow(form_.hwnd()));
}

TEST_F(WindowTest, WithNoUrlOpenerTheWindowStaysAsItWas) {
    ui_.Type(L"12");
    const int windowsBefore = VisibleWindowsOfThisThread();
    ui_.Click(Get(ControlId::Label6));
    for (int i = 0; i < 20; ++i) {
        ui_.Pump();
        Sleep(100);
    }
    ASSERT_TRUE(IsWindow(form_.hwnd()));
    EXPECT_EQ(VisibleWindowsOfThisThread(), windowsBefore) << "no message was shown";
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"12");
    EXPECT_EQ(ui_.Text(ControlId::label5), L"\u00c9-\u00ca");
    ui_.Type(L"34");
    EXPECT_EQ(ui_.Text(ControlId::label5), L"\u00c9-C\u00ca");
}

}  // namespace
}  // namespace codbar::testing
