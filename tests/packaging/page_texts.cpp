// Starts a setup program and prints the texts of its first pages, as a user would read them:
//   page_texts.exe PAGES PROGRAM [ARGUMENTS...]
// For each of the first PAGES pages, a line "page N", then one line per visible control: its
// text in UTF-8, prefixed with "(disabled) " when the control is greyed out and "(checked) " for
// a ticked box or chosen radio button. It moves to the next page with the Next button (control
// id 1, as in every NSIS page), then ends the program.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    const int size =
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size > 0 ? size - 1 : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), size, nullptr, nullptr);
    return out;
}

struct Search {
    DWORD process;
    HWND window;
};

BOOL CALLBACK FindProcessWindow(HWND window, LPARAM search_address) {
    auto* search = reinterpret_cast<Search*>(search_address);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    if (process == search->process && IsWindowVisible(window) && GetDlgItem(window, IDOK)) {
        search->window = window;
        return FALSE;
    }
    return TRUE;
}

BOOL CALLBACK AddText(HWND control, LPARAM texts_address) {
    if (!IsWindowVisible(control))
        return TRUE;
    // WM_GETTEXT, not GetWindowText: across processes only the message reads an edit box's text.
    const auto length = SendMessageW(control, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0 || length > 400)
        return TRUE;  // the licence texts are left out
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        SendMessageW(control, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()))));
    wchar_t type[16] = {};
    GetClassNameW(control, type, 16);
    const bool checked =
        lstrcmpiW(type, L"Button") == 0 && SendMessageW(control, BM_GETCHECK, 0, 0) == BST_CHECKED;
    auto* texts = reinterpret_cast<std::vector<std::string>*>(texts_address);
    texts->push_back(std::string(IsWindowEnabled(control) ? "" : "(disabled) ") +
                     (checked ? "(checked) " : "") + Utf8(text));
    return TRUE;
}

std::vector<std::string> Texts(HWND window) {
    std::vector<std::string> texts;
    EnumChildWindows(window, AddText, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// The page's texts once they have stayed the same for half a second (a page fills its controls
// after it is shown), or after ten seconds.
std::vector<std::string> SettledTexts(HWND window, const std::vector<std::string>& previous) {
    std::vector<std::string> texts;
    int steady = 0;
    for (int wait = 0; wait < 100 && steady < 5; ++wait) {
        Sleep(100);
        auto now = Texts(window);
        steady = (now == texts && now != previous) ? steady + 1 : 0;
        texts = std::move(now);
    }
    return texts;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) {
        std::fputs("usage: page_texts.exe PAGES PROGRAM [ARGUMENTS...]\n", stderr);
        return 2;
    }
    const int pages = _wtoi(argv[1]);
    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
    for (int i = 3; i < argc; ++i) command += L" " + std::wstring(argv[i]);

    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION child{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &child)) {
        std::fprintf(stderr, "could not start the program (error %lu)\n", GetLastError());
        return 2;
    }
    Search search{child.dwProcessId, nullptr};
    for (int wait = 0; wait < 300 && !search.window; ++wait) {
        Sleep(100);
        EnumWindows(FindProcessWindow, reinterpret_cast<LPARAM>(&search));
    }
    int status = 0;
    if (!search.window) {
        std::fputs("the program opened no window with a Next button\n", stderr);
        status = 1;
    }
    std::vector<std::string> texts;
    for (int page = 1; search.window && page <= pages; ++page) {
        texts = SettledTexts(search.window, texts);
        std::printf("page %d\n", page);
        for (const std::string& text : texts) std::printf("%s\n", text.c_str());
        std::fflush(stdout);
        PostMessageW(GetDlgItem(search.window, IDOK), BM_CLICK, 0, 0);
    }
    TerminateProcess(child.hProcess, 0);
    WaitForSingleObject(child.hProcess, 10000);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);
    return status;
}
