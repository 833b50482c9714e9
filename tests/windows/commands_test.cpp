// The window's commands as a user gives them: Copy, Close, a click in the preview, the two
// links, the access keys, and Enter and Esc that do nothing.
#include <windows.h>

#include <shellapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "child_process.h"
#include "main_form.h"
#include "program_process.h"
#include "web_link.h"
#include "window_fixture.h"

namespace codbar::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The path is quoted, the arguments are not, so "hold 4000" reaches the peer as two arguments.
std::wstring PeerCommand(const std::wstring& arguments) {
    return L"\"" + PathBesideTestProgram(L"peer_program.exe") + L"\" " + arguments;
}

// What another program reads from the clipboard: the Unicode text, then the ANSI text.
std::string ReadClipboardFromAnotherProgram() {
    // A failed start comes back as text that no expectation matches, so the reason shows up in the
    // test's failure message.
    ChildProcess peer(PeerCommand(L"read"));
    if (!peer.started())
        return "(peer did not start)";
    // Reads to the end of the output before waiting, so the peer cannot get stuck on a full pipe.
    // The line end is then trimmed, whether it is \n or \r\n.
    std::string out = peer.ReadAll();
    peer.Wait(5000);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

// Between codes 201 and 202, each digit pair here appears as its value plus 33: 12 gives 45, "-";
// 34 gives 67, "C"; 56 gives 89, "Y"; and 70 gives 103, "g".
TEST_F(WindowTest, CopyPutsExactlyTheCodeStringOnTheClipboard) {
    SetClipboardText(L"something else");
    ui_.Type(L"12");
    ui_.Click(Get(ControlId::Command2));
    EXPECT_EQ(ClipboardText(), L"\u00c9-\u00ca");
    // Another program reads the same characters, and Windows gives the ANSI text as the
    // Windows-1252 codes 201 45 202.
    EXPECT_EQ(ReadClipboardFromAnotherProgram(), "c9 2d ca ansi: c9 2d ca");

    // The click moved the focus away from the input box, and END puts the caret after "12", so the
    // box comes to hold 1234567. Seven digits are odd; ticking COkey adds the check digit 0 and
    // makes four pairs.
    SetFocus(Get(ControlId::Text1));
    ui_.Press(VK_END);
    ui_.Type(L"34567");
    ui_.Click(Get(ControlId::COkey));
    ui_.Click(Get(ControlId::Command2));
    EXPECT_EQ(ClipboardText(), L"\u00c9-CYg\u00ca") << "the code string of 12345670";
}

// Copying an empty result still removes the old text. The peer then finds no Unicode text and
// prints no codes before "ansi:", and none after it.
TEST_F(WindowTest, CopyWithEmptyBoxesLeavesTheClipboardWithoutItsOldText) {
    SetClipboardText(L"old text");
    ui_.Type(L"123");  // odd: empty boxes
    ui_.Click(Get(ControlId::Command2));
    EXPECT_EQ(ClipboardText(), L"");
    EXPECT_EQ(ReadClipboardFromAnotherProgram(), "ansi:");
}

TEST_F(WindowTest, CopyGivesUpPromptlyWhenAnotherProgramHoldsTheClipboard) {
    SetClipboardText(L"kept");
    ui_.Type(L"12");
    ChildProcess holder(PeerCommand(L"hold 4000"));
    // Waits for "held", which the peer prints once it has the clipboard open. Without this, Copy
    // could get there first and the test would prove nothing.
    ASSERT_NE(holder.ReadUntil("held").find("held"), std::string::npos);

    const auto start = std::chrono::steady_clock::now();
    ui_.Click(Get(ControlId::Command2));
    const auto waited = std::chrono::steady_clock::now() - start;
    // Not a speed goal: the copy must not wait for the other program to let go.
    EXPECT_LT(waited, std::chrono::milliseconds(3000));

    EXPECT_TRUE(IsWindow(form_.hwnd()));
    SetFocus(Get(ControlId::Text1));
    ui_.Press(VK_END);
    ui_.Type(L"34");
    EXPECT_THAT(ui_.Codes(ControlId::label5), ElementsAre(201, 45, 67, 202)) << "still converting";
    // The holder must have let go before this test can open the clipboard to read it; 0 is the
    // exit status of a completed hold.
    EXPECT_EQ(holder.Wait(10000), 0u);
    EXPECT_EQ(ClipboardText(), L"kept") << "the clipboard was not changed behind the holder";
}

TEST_F(WindowTest, CloseButtonUnloadsTheWindowAndEndsTheEventLoop) {
    ui_.Click(Get(ControlId::Command1));
    EXPECT_FALSE(IsWindow(form_.hwnd()));
    EXPECT_TRUE(ui_.QuitPosted());
}

// Alt+C copies and Alt+F closes from every control that can hold the focus.
class AccessKeys : public WindowTest, public ::testing::WithParamInterface<ControlId> {};

// The digits are typed before the focus moves, while keys still go to the input box. Text1 must
// still read "12" afterwards, which shows that Alt+C was not also taken as a typed letter. Alt+F
// comes last because it destroys the window.
TEST_P(AccessKeys, AltCCopiesAndAltFClosesFromAnyControl) {
    ui_.Type(L"12");
    SetClipboardText(L"before");
    SetFocus(Get(GetParam()));
    ui_.Pump();
    ui_.Press('C', {VK_MENU});
    EXPECT_EQ(ClipboardText(), L"\u00c9-\u00ca");
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"12");

    ui_.Press('F', {VK_MENU});
    EXPECT_FALSE(IsWindow(form_.hwnd()));
    EXPECT_TRUE(ui_.QuitPosted());
}

INSTANTIATE_TEST_SUITE_P(FromEveryControl, AccessKeys,
                         ::testing::Values(ControlId::Text1, ControlId::COkey, ControlId::label1,
                                           ControlId::label5, ControlId::Command1,
                                           ControlId::Command2),
                         [](const ::testing::TestParamInfo<ControlId>& param) {
                             // GoogleTest allows only ASCII letters, digits and underscores in
                             // these names, so narrowing the wide control name character by
                             // character is enough.
                             const std::wstring name = SpecOf(param.param).name;
                             return std::string(name.begin(), name.end());
                         });

TEST_F(WindowTest, EnterAndEscDoNothingAnywhere) {
    ui_.Type(L"12");
    SetClipboardText(L"untouched");
    // The list includes both buttons and the check box, where a key taken as a press would show:
    // Command2 would replace "untouched", Command1 would close the window and COkey would become
    // checked.
    for (ControlId id : {ControlId::Text1, ControlId::Command2, ControlId::label1,
                         ControlId::Command1, ControlId::label5, ControlId::COkey}) {
        SetFocus(Get(id));
        ui_.Pump();
        ui_.Press(VK_RETURN);
        ui_.Press(VK_ESCAPE);
        // An assertion, not an expectation, because the checks after it need a live window.
        ASSERT_TRUE(IsWindow(form_.hwnd())) << static_cast<int>(id);
        EXPECT_FALSE(ui_.QuitPosted());
        EXPECT_EQ(ui_.Text(ControlId::Text1), L"12");
        EXPECT_EQ(ui_.Text(ControlId::label5), L"\u00c9-\u00ca");
        EXPECT_EQ(SendMessageW(Get(ControlId::COkey), BM_GETCHECK, 0, 0), BST_UNCHECKED);
        EXPECT_EQ(ClipboardText(), L"untouched");
        EXPECT_EQ(GetFocus(), Get(id));
    }
}

TEST_F(WindowTest, AClickInThePreviewPutsTheFocusBackInTheInput) {
    ui_.Type(L"12");
    SetFocus(Get(ControlId::COkey));
    ui_.Click(Get(ControlId::label1));
    EXPECT_EQ(GetFocus(), Get(ControlId::Text1));
    // The result "1234" also shows that the click left the caret at the end with nothing selected;
    // otherwise "34" would replace the "12" or land before it.
    ui_.Type(L"34");
    EXPECT_EQ(ui_.Text(ControlId::Text1), L"1234");
    EXPECT_THAT(ui_.Codes(ControlId::label5), ElementsAre(201, 45, 67, 202));

    // Tab still reaches the preview.
    SetFocus(Get(ControlId::Command2));
    ui_.Press(VK_TAB);
    EXPECT_EQ(GetFocus(), Get(ControlId::label1));
}

// One recorded call. The strings are copied, since the pointers need not outlive the call, and
// null parameters and directory are kept as flags so that they can be told from empty strings.
struct ShellCall {
    HWND owner;
    std::string verb;
    std::string file;
    bool parametersNull;
    bool directoryNull;
    INT show;
};
// Global because the recorder is a plain function pointer with no context argument. It carries
// over between tests, so each test clears it before its clicks.
std::vector<ShellCall> shellCalls;

HINSTANCE WINAPI RecordShellExecuteA(HWND owner, LPCSTR verb, LPCSTR file, LPCSTR parameters,
                                     LPCSTR directory, INT show) {
    shellCalls.push_back(
        {owner, verb ? verb : "(null)", file ? file : "(null)", !parameters, !directory, show});
    // "File not found": the window must take no notice.
    return reinterpret_cast<HINSTANCE>(static_cast<INT_PTR>(SE_ERR_FNF));
}

TEST_F(WindowTest, EachLinkMakesOneShellCallWithItsUrl) {
    form_.SetShellExecuteForTesting(RecordShellExecuteA);
    ui_.Type(L"12");
    const struct {
        ControlId link;
        const char* url;
    } links[] = {
        {ControlId::Label6, "http://barlab.example"},
        {ControlId::Label8, "http://barlab.example/informatique/codbar-en/codbar.htm"},
    };
    for (const auto& link : links) {
        shellCalls.clear();
        // Two quick clicks on one link count as a double click, which opens the page once, so a
        // pause longer than the system's double-click time keeps the clicks separate.
        Sleep(GetDoubleClickTime() + 50);  // one click each, not a double click
        ui_.Click(Get(link.link));
        ASSERT_EQ(shellCalls.size(), 1u) << link.url;
        EXPECT_EQ(shellCalls[0].owner, form_.hwnd());
        EXPECT_EQ(shellCalls[0].verb, "open");
        EXPECT_EQ(shellCalls[0].file, link.url);
        EXPECT_TRUE(shellCalls[0].parametersNull);
        EXPECT_TRUE(shellCalls[0].directoryNull);
        EXPECT_EQ(shellCalls[0].show, SW_SHOWMAXIMIZED);
        EXPECT_TRUE(IsWindow(form_.hwnd()));
        EXPECT_EQ(ui_.Text(ControlId::label5), L"\u00c9-\u00ca");
    }
    // Nothing typed reaches a URL: the text of the input box is not part of either call.
    shellCalls.clear();
    // Set directly rather than typed, so the box can receive characters that are not digits. The
    // URL must still equal the fixed one exactly.
    SetWindowTextW(Get(ControlId::Text1), L"\" & calc");
    ui_.Pump();
    // Needed here in particular, since the loop's last click was on this same link.
    Sleep(GetDoubleClickTime() + 50);
    ui_.Click(Get(ControlId::Label8));
    ASSERT_EQ(shellCalls.size(), 1u);
    EXPECT_EQ(shellCalls[0].file, links[1].url);
}

// Unlike the test above, there is no pause, so the second click falls within the double-click time
// and must not add a second call.
TEST_F(WindowTest, ADoubleClickOnALinkOpensThePageOnce) {
    form_.SetShellExecuteForTesting(RecordShellExecuteA);
    shellCalls.clear();
    ui_.Click(Get(ControlId::Label6));
    ui_.Click(Get(ControlId::Label6));
    EXPECT_EQ(shellCalls.size(), 1u);
}

TEST(ShellBinding, ShellExecuteAComesFromShell32InTheSystemFolder) {
    const ShellExecuteAFunction bound = SystemShellExecuteA();
    ASSERT_NE(bound, nullptr);
    // Looked up after the binding call, which is what loads the DLL; GetModuleHandleW finds a
    // loaded module but does not load one.
    HMODULE shell32 = GetModuleHandleW(L"shell32.dll");
    ASSERT_NE(shell32, nullptr) << "loaded by the first call";
    EXPECT_EQ(reinterpret_cast<void*>(bound),
              reinterpret_cast<void*>(GetProcAddress(shell32, "ShellExecuteA")));

    wchar_t loaded[MAX_PATH]{};
    wchar_t system[MAX_PATH]{};
    GetModuleFileNameW(shell32, loaded, MAX_PATH);
    GetSystemDirectoryW(system, MAX_PATH);
    // Compares just the length of the system folder's path and ignores case, so the rest of the
    // DLL's path does not matter.
    EXPECT_EQ(_wcsnicmp(loaded, system, wcslen(system)), 0) << "loaded from the system folder";
}

// The window tests above can see only that a quit was posted; this one checks how the program's
// process itself ends.
TEST_F(Program, AltFEndsTheProgramWithStatusZero) {
    UiDriver(window_).Press('F', {VK_MENU});
    ExpectEndedCleanly();
}

TEST_F(Program, TheCloseBoxEndsTheProgramWithStatusZero) {
    // What the close box of the title bar sends, and the Close of the program's menu on the
    // taskbar too.
    PostMessageW(window_, WM_SYSCOMMAND, SC_CLOSE, 0);
    ExpectEndedCleanly();
}

}  // namespace
}  // namespace codbar::testing
