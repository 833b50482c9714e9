// The program itself, codbar.exe, started in its own process, with its main window found.
#pragma once

#include <windows.h>

#include <gtest/gtest.h>

#include "child_process.h"
#include "main_form.h"
#include "ui_driver.h"

namespace codbar::testing {

// The main window of process `processId`, waited for up to ten seconds.
inline HWND FindProgramWindow(DWORD processId) {
    struct Search {
        DWORD processId;
        HWND found;
    } search{processId, nullptr};
    for (int attempt = 0; attempt < 200 && !search.found; ++attempt) {
        EnumWindows(
            [](HWND hwnd, LPARAM param) -> BOOL {
                auto* s = reinterpret_cast<Search*>(param);
                DWORD owner = 0;
                GetWindowThreadProcessId(hwnd, &owner);
                wchar_t className[64]{};
                GetClassNameW(hwnd, className, 64);
                if (owner == s->processId && wcscmp(className, MainForm::kClassName) == 0) {
                    s->found = hwnd;
                    return FALSE;
                }
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&search));
        if (!search.found)
            Sleep(50);
    }
    return search.found;
}

// The program, running, its window in the foreground.
class Program : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(program_.started());
        window_ = FindProgramWindow(program_.id());
        ASSERT_NE(window_, nullptr) << "the program's window did not open";
        SetForegroundWindow(window_);
        // The program takes the foreground when it gets round to it; keys go there only then.
        for (int attempt = 0; attempt < 100 && GetForegroundWindow() != window_; ++attempt) {
            Sleep(50);
        }
        ASSERT_EQ(GetForegroundWindow(), window_) << "the program's window is not in front";
    }

    // The program has ended by itself within a few seconds, with exit status 0, and nothing of
    // it is left: its process is over and no window of its class remains.
    void ExpectEndedCleanly() {
        EXPECT_EQ(program_.Wait(5000), 0u) << "exit status (259: still running)";
        EXPECT_EQ(WaitForSingleObject(program_.process(), 0), WAIT_OBJECT_0)
            << "the process is still running";
        EXPECT_FALSE(IsWindow(window_));
        EXPECT_EQ(FindWindowW(MainForm::kClassName, nullptr), nullptr)
            << "a window of the program remains";
    }

    ChildProcess program_{L"\"" + PathOfUserFile(L"codbar.exe") + L"\""};
    HWND window_ = nullptr;
};

}  // namespace codbar::testing
