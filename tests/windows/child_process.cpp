/*
 * Runs a child program with its standard output redirected into a pipe, and collects what it
 * prints in a buffer that grows across reads. Construction starts the child, reads block until a
 * marker or the end of the output, and destruction allows five seconds before terminating it. A
 * failed start leaves the process handle null, so callers check started() first.
 */
#include "child_process.h"

namespace codbar::testing {

ChildProcess::ChildProcess(const std::wstring& commandLine) {
    SECURITY_ATTRIBUTES inherit{sizeof(inherit), nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    if (!CreatePipe(&output_, &writeEnd, &inherit, 0))
        return;
    // The child must not inherit the reading end.
    SetHandleInformation(output_, HANDLE_FLAG_INHERIT, 0);

    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    PROCESS_INFORMATION info{};
    std::wstring mutableLine = commandLine;
    if (CreateProcessW(nullptr, mutableLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                       &startup, &info)) {
        process_ = info.hProcess;
        id_ = info.dwProcessId;
        CloseHandle(info.hThread);
    }
    // While this copy stayed open, ReadFile would not report the end of the output after the child
    // exits.
    CloseHandle(writeEnd);
}

ChildProcess::~ChildProcess() {
    if (process_) {
        if (Wait(5000) == STILL_ACTIVE)
            TerminateProcess(process_, 1);
        CloseHandle(process_);
    }
    if (output_)
        CloseHandle(output_);
}

std::string ChildProcess::ReadUntil(const std::string& marker) {
    char buffer[4096];
    DWORD got = 0;
    while (read_.find(marker) == std::string::npos &&
           ReadFile(output_, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        read_.append(buffer, got);
    }
    return read_;
}

DWORD ChildProcess::Wait(DWORD timeoutMs) {
    if (WaitForSingleObject(process_, timeoutMs) != WAIT_OBJECT_0)
        return STILL_ACTIVE;
    DWORD status = 0;
    GetExitCodeProcess(process_, &status);
    return status;
}

}  // namespace codbar::testing
