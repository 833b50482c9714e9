// Starts another program of the test suite and talks to it through its standard output.
#pragma once

#include <windows.h>

#include <string>

namespace codbar::testing {

class ChildProcess {
  public:
    // Starts `commandLine`; the program's stdout is read through a pipe.
    explicit ChildProcess(const std::wstring& commandLine);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return process_ != nullptr; }
    HANDLE process() const { return process_; }
    DWORD id() const { return id_; }
    // Reads stdout until `marker` has appeared or the program has ended.
    std::string ReadUntil(const std::string& marker);
    // Reads stdout until the program ends, then returns it.
    std::string ReadAll() { return ReadUntil(std::string(1, '\0')); }
    // Waits for the end; the exit status, or STILL_ACTIVE after `timeoutMs`.
    DWORD Wait(DWORD timeoutMs);

  private:
    HANDLE process_ = nullptr;
    HANDLE output_ = nullptr;
    DWORD id_ = 0;
    std::string read_;
};

}  // namespace codbar::testing
