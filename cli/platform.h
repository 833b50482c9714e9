// What differs between Windows and POSIX: file names, the console, binary streams.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace itfcode::platform {

// The program's arguments as UTF-8 (Windows passes them as UTF-16).
#ifdef _WIN32
std::vector<std::string> Arguments(int argc, wchar_t** argv);
#else
std::vector<std::string> Arguments(int argc, char** argv);
#endif

// Standard input and output carry bytes, untouched (no CR LF translation on Windows).
void UseBinaryStandardStreams();

// Opens a file named in UTF-8, in binary mode (for writing: emptied, or kept and appended to);
// null when it cannot be opened, with errno saying why.
std::FILE* OpenFile(const std::string& path, bool forWriting, bool append = false);

bool IsDirectory(const std::string& path);

// What tells two names of one file apart from two files.
struct FileId {
    bool regular = false;           // a regular file (not a pipe, terminal or device)
    unsigned long long volume = 0;  // 0 when the system does not say (Wine's inherited handles)
    unsigned long long index = 0;
    unsigned long long index2 = 0;  // the rest of a 128-bit file id
};
inline bool SameFile(const FileId& a, const FileId& b) {
    return a.regular && b.regular && a.index == b.index && a.index2 == b.index2 &&
           (a.volume == b.volume || a.volume == 0 || b.volume == 0);
}
FileId IdOf(std::FILE* stream);
FileId IdOf(const std::string& path);  // regular = false when there is no such file

// The system's reason for the last failure of the C library (errno), or of a Windows call.
std::string LastErrorText();

// True when the stream is a Windows console, which is given Unicode text (WriteConsoleW) rather
// than bytes. Always false elsewhere.
bool IsConsole(std::FILE* stream);
// Writes UTF-8 text to a console stream as Unicode.
bool WriteToConsole(std::FILE* stream, std::string_view utf8);

// True when the stream is a terminal or console, where a person types and waits for each line.
bool IsInteractive(std::FILE* stream);

}  // namespace itfcode::platform
