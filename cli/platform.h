// What differs between Windows and POSIX: file names, the console, binary streams.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <optional>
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

// Why a file operation failed: the system's words, and what the caller acts on.
struct FileError {
    enum class Kind {
        kOther,
        kExists,       // something of that name is there (a file, a folder, a link)
        kNoSpace,      // the disk (or a quota, or the largest file allowed) is full
        kUnsupported,  // the system or its file system cannot make files without a name
    };
    Kind kind = Kind::kOther;
    std::string reason;
};
using FileResult = std::optional<FileError>;  // none: done

// A file this run makes: created new (a name that is there in any form, a link included, is
// refused, never followed), written piece by piece, then finished. A file not finished, or
// whose writing failed, is removed when it goes.
class NewFile {
  public:
    NewFile() = default;
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    FileResult Create(const std::string& path);
    // A file without a name in `folder` (Linux's O_TMPFILE), which no one sees and which
    // vanishes by itself if the run ends, however, before Name(); kUnsupported where the
    // system or that folder's file system cannot (Windows, old Linux, some file systems).
    FileResult CreateUnnamed(const std::string& folder);
    FileResult Write(std::string_view bytes);
    // Gives the file of CreateUnnamed its name when whole, in one step and never over a name
    // that is there in any form (a link included, never followed): kExists then.
    FileResult Name(const std::string& path);
    // Closes the file, which stays.
    FileResult Finish();

  private:
    void Close();

    std::string path_;
    long long handle_ = -1;  // a descriptor, or a Windows handle; -1 when none is open
};

// Files that an interrupted run (Ctrl-C, a hang-up, a plain kill) removes before it ends, as a
// run that ends removes them: its locks, and each NewFile while it is written. The string must
// stay, unmoved, until it is forgotten.
void RemoveIfInterrupted(const std::string* path);
void ForgetIfInterrupted(const std::string* path);

// A new file of `bytes`, made whole, as NewFile makes it.
inline FileResult WriteNewFile(const std::string& path, std::string_view bytes) {
    NewFile file;
    FileResult error = file.Create(path);
    if (!error && !bytes.empty())
        error = file.Write(bytes);
    return error ? error : file.Finish();
}

// Gives the file `from` the name `to`. Without `replace`, a file already named `to` is kept and
// the answer is kExists; with it, the name `to` (a file, or a link itself) is taken over.
FileResult Rename(const std::string& from, const std::string& to, bool replace);
bool RemoveFile(const std::string& path);
// Makes one folder (its parent must exist); kExists when the name is taken.
FileResult MakeFolder(const std::string& path);
bool RemoveEmptyFolder(const std::string& path);
// Calls `each` with the name of every entry of the folder but . and ..
FileResult ListFolder(const std::string& path, const std::function<void(std::string_view)>& each);

// What a name is, a link being a link and not what it points to.
enum class Entry { kNone, kFile, kFolder, kLink, kOther };
Entry EntryAt(const std::string& path);
// The first bytes of a regular file, read without following a link; empty when it cannot.
std::string ReadStart(const std::string& path, std::size_t most);

// True when the last part of a path (or any folder in it) names a device on this system rather
// than a file: NUL, CON, PRN, AUX, COM1-9 and LPT1-9 on Windows, with any extension. Always
// false elsewhere.
bool NamesDevice(std::string_view path);

// Whether two names of files not yet there name the same file (on Windows case-blind, and with
// the trailing dots and spaces that Windows drops from a name left out).
bool SameName(std::string_view a, std::string_view b);
// A file's name as the system stores it: on Windows without trailing dots and spaces ("x.svg."
// is "x.svg"); elsewhere as it is.
std::string_view StoredName(std::string_view name);

unsigned long ProcessId();
std::string HostName();
// Whether a process of that id runs on this computer (true when that cannot be told).
bool ProcessRuns(unsigned long id);

// What tells two names of one file apart from two files.
struct FileId {
    bool regular = false;           // a regular file (not a pipe, terminal or device)
    unsigned long long volume = 0;  // 0 when the system does not say (Wine's inherited handles)
    unsigned long long index = 0;
    unsigned long long index2 = 0;  // the rest of a 128-bit file id
    bool folder = false;            // IdOfFolder's answer for a folder
};
inline bool SameFile(const FileId& a, const FileId& b) {
    return a.regular && b.regular && a.index == b.index && a.index2 == b.index2 &&
           (a.volume == b.volume || a.volume == 0 || b.volume == 0);
}
FileId IdOf(std::FILE* stream);
FileId IdOf(const std::string& path);        // regular = false when there is no such file
FileId IdOfFolder(const std::string& path);  // folder = false when there is no such folder
inline bool SameFolder(const FileId& a, const FileId& b) {
    return a.folder && b.folder && a.index == b.index && a.index2 == b.index2 &&
           (a.volume == b.volume || a.volume == 0 || b.volume == 0);
}

// The system's reason for the last failure of the C library (errno), or of a Windows call.
std::string LastErrorText();

// True when the stream is a Windows console, which is given Unicode text (WriteConsoleW) rather
// than bytes. Always false elsewhere.
bool IsConsole(std::FILE* stream);
// Writes UTF-8 text to a console stream as Unicode.
bool WriteToConsole(std::FILE* stream, std::string_view utf8);

// True when the stream is a terminal or console, where a person types and waits for each line.
bool IsInteractive(std::FILE* stream);

// Reads what the stream has, up to `size` bytes, waiting only when it has nothing: a pipe's
// lines are encoded as they come, not when a whole block is there. 0 at the end, -1 on an error
// (errno says why). The stream is read only through this, never through its stdio buffer.
std::ptrdiff_t ReadSome(std::FILE* stream, char* buffer, std::size_t size);

}  // namespace itfcode::platform
