/*
 * Carries out the same platform calls with Win32 and the Microsoft C library. Paths arrive as
 * UTF-8 and pass through SystemPath on their way to the system, while names that come back pass
 * through Narrow. A failed file operation hands its GetLastError code to ErrorOf, which builds the
 * FileError with the text from LastErrorText. A NewFile can only be made with a name here, so its
 * order is Create, Write, Finish, and a handle_ other than -1 tells the destructor to delete the
 * file. Its path is in interruptFiles meanwhile, for the console control handler to delete.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

#include "interrupt_files.h"
#include "platform.h"

namespace itfcode::platform {
namespace {

// The first call only measures and the second fills: the two bytes of "é" become one UTF-16 unit.
// An empty string is answered beforehand because the system call treats a length of 0 as an error.
// With flags 0, malformed UTF-8 is replaced and does not make the call fail.
std::wstring Widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

// The reverse of Widen, with the same two calls and the same early answer for an empty string.
std::string Narrow(std::wstring_view wide) {
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

// The handle still belongs to the stream, so callers must not close it.
HANDLE HandleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// The name Windows is given for a UTF-8 path. A long one (a folder of 248 characters or more, a
// file of 260) takes the \\?\ form of its full path, which has no such limit whatever the
// system's long-path setting; that form is taken as it is, so the full path is made first
// (separators turned, . and .. resolved). Device names never get that far (NamesDevice).
std::wstring SystemPath(std::string_view utf8) {
    std::wstring wide = Widen(utf8);
    constexpr std::size_t kShortEnough = 240;  // room for a 12-character file name in a folder
    if (wide.starts_with(L"\\\\?\\") || wide.starts_with(L"\\\\.\\"))
        return wide;
    // Without a buffer the call returns the size needed with the terminator; the second call
    // returns the length without it, and the resize then drops the spare character.
    DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0)
        return wide;
    std::wstring full(length, L'\0');
    length = GetFullPathNameW(wide.c_str(), length, full.data(), nullptr);
    full.resize(length);
    // The full path is what is measured, so a relative name in a deep folder counts too: a folder
    // of 230 characters, a separator and a name of 15 make 246, which takes the long form. A
    // shorter one is passed on as it was given.
    if (full.size() < kShortEnough)
        return wide;
    // A network path needs its own prefix in place of its two backslashes: \\server\share\a
    // becomes \\?\UNC\server\share\a, while C:\a becomes \\?\C:\a below.
    if (full.starts_with(L"\\\\"))
        return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

FileError ErrorOf(DWORD error) {
    const bool exists = error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
    const bool full = error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL;
    // LastErrorText takes no argument: it prefers errno and otherwise asks for the last error. So
    // the code is put back and errno cleared, or an old errno would supply the wrong words.
    SetLastError(error);
    errno = 0;
    return {.kind = exists ? FileError::Kind::kExists
                    : full ? FileError::Kind::kNoSpace
                           : FileError::Kind::kOther,
            .reason = LastErrorText()};
}

}  // namespace

std::vector<std::string> Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    // Starts at 1 to leave out the program's own name.
    for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
    return args;
}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::FILE* OpenFile(const std::string& path, bool forWriting, bool append) {
    return _wfopen(SystemPath(path).c_str(), !forWriting ? L"rb" : append ? L"ab" : L"wb");
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    // INVALID_FILE_ATTRIBUTES has all its bits set, the folder bit too, so it must be ruled out
    // before that bit is tested.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

InterruptFiles interruptFiles;

// The system calls this on a thread of its own, so the program's other threads may still be
// running and writing files meanwhile.
BOOL WINAPI RemoveAndEnd(DWORD) {
    interruptFiles.RemoveAll([](const char* path) { DeleteFileW(SystemPath(path).c_str()); });
    return FALSE;  // the next handler, the system's, ends the program
}

}  // namespace

void RemoveIfInterrupted(const std::string* path) {
    // Registered once, on the first call, and so before the first path is added.
    static const bool installed = SetConsoleCtrlHandler(RemoveAndEnd, TRUE) != 0;
    (void)installed;
    interruptFiles.Add(path->c_str());
}

void ForgetIfInterrupted(const std::string* path) { interruptFiles.Forget(path->c_str()); }

NewFile::~NewFile() {
    // The handle is still open only if Finish was not reached, so what was written is incomplete
    // and goes.
    if (handle_ != -1) {
        Close();
        DeleteFileW(SystemPath(path_).c_str());
    }
}

void NewFile::Close() {
    ForgetIfInterrupted(&path_);
    CloseHandle(reinterpret_cast<HANDLE>(handle_));
    handle_ = -1;
}

FileResult NewFile::Create(const std::string& path) {
    // CREATE_NEW fails on any name that is there, a link included, and so never follows one.
    // Shared for deleting, so that Ctrl-C can remove it while it is written.
    const HANDLE file =
        CreateFileW(SystemPath(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                    nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    // CreateFileW reports failure with INVALID_HANDLE_VALUE and not with null. That value is -1,
    // the same one handle_ holds when nothing is open.
    if (file == INVALID_HANDLE_VALUE)
        return ErrorOf(GetLastError());
    // Set only after success, so the destructor cannot delete a file that was there before. It
    // comes before RemoveIfInterrupted, which is given the address of this string's characters.
    path_ = path;
    handle_ = reinterpret_cast<long long>(file);
    RemoveIfInterrupted(&path_);
    return std::nullopt;
}

// The fixed kUnsupported answer tells the caller to use Create with a name instead.
FileResult NewFile::CreateUnnamed(const std::string&) {
    return FileError{.kind = FileError::Kind::kUnsupported, .reason = "no files without a name"};
}

FileResult NewFile::Name(const std::string&) {
    return FileError{.kind = FileError::Kind::kUnsupported, .reason = "no files without a name"};
}

FileResult NewFile::Write(std::string_view bytes) {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    while (!bytes.empty()) {
        // WriteFile counts in 32 bits, so the size is capped before the cast: 4 GiB cast directly
        // would become 0.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD written = 0;
        if (!WriteFile(file, bytes.data(), chunk, &written, nullptr))
            return ErrorOf(GetLastError());
        // A call that succeeds but takes nothing would repeat forever, so it is reported as a full
        // disk.
        if (written == 0)
            return ErrorOf(ERROR_DISK_FULL);
        bytes.remove_prefix(written);
    }
    return std::nullopt;
}

FileResult NewFile::Finish() {
    const HANDLE file = reinterpret_cast<HANDLE>(handle_);
    // Cleared first, so the destructor leaves the finished file alone and the handle is not closed
    // twice.
    handle_ = -1;
    ForgetIfInterrupted(&path_);
    if (!CloseHandle(file)) {
        // Read before DeleteFileW, which may replace the last error.
        const DWORD error = GetLastError();
        DeleteFileW(SystemPath(path_).c_str());
        return ErrorOf(error);
    }
    return std::nullopt;
}

// MOVEFILE_COPY_ALLOWED is not passed, so a move to another volume fails and is not turned into a
// copy, which could be seen half done. A taken name comes back as kExists through ErrorOf.
FileResult Rename(const std::string& from, const std::string& to, bool replace) {
    // Without MOVEFILE_REPLACE_EXISTING an existing name is never replaced.
    if (!MoveFileExW(SystemPath(from).c_str(), SystemPath(to).c_str(),
                     replace ? MOVEFILE_REPLACE_EXISTING : 0)) {
        return ErrorOf(GetLastError());
    }
    return std::nullopt;
}

bool RemoveFile(const std::string& path) { return DeleteFileW(SystemPath(path).c_str()) != 0; }

FileResult MakeFolder(const std::string& path) {
    if (!CreateDirectoryW(SystemPath(path).c_str(), nullptr))
        return ErrorOf(GetLastError());
    return std::nullopt;
}

bool RemoveEmptyFolder(const std::string& path) {
    return RemoveDirectoryW(SystemPath(path).c_str()) != 0;
}

FileResult ListFolder(const std::string& path, const std::function<void(std::string_view)>& each) {
    // The search call takes a pattern and not a folder, so "out" is searched as "out\*", and a
    // separator already at the end is not doubled.
    std::string pattern = path;
    if (pattern.empty() || (pattern.back() != '/' && pattern.back() != '\\'))
        pattern += '\\';
    WIN32_FIND_DATAW found{};
    const HANDLE search = FindFirstFileW(SystemPath(pattern + '*').c_str(), &found);
    if (search == INVALID_HANDLE_VALUE)
        return ErrorOf(GetLastError());
    do {
        const std::wstring_view name = found.cFileName;
        if (name != L"." && name != L"..")
            each(Narrow(name));
    } while (FindNextFileW(search, &found));
    // FindNextFileW returns false both at the end and on an error, and only the last error tells
    // which. It is read before FindClose can change it.
    const DWORD error = GetLastError();
    FindClose(search);
    if (error != ERROR_NO_MORE_FILES)
        return ErrorOf(error);
    return std::nullopt;
}

Entry EntryAt(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(SystemPath(path).c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        // Only these two errors show that nothing is there. Others, such as access denied, give
        // kOther, so that the name is not taken for a free one.
        return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Entry::kNone
                                                                              : Entry::kOther;
    }
    // The link test must come first, because a link to a folder carries the folder bit as well. A
    // junction is a reparse point too and so counts as a link.
    return (attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ? Entry::kLink
           : (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0   ? Entry::kFolder
           : (attributes & FILE_ATTRIBUTE_DEVICE) != 0      ? Entry::kOther
                                                            : Entry::kFile;
}

std::string ReadStart(const std::string& path, std::size_t most) {
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link itself and not its target. Sharing for reading,
    // writing and deleting lets the open succeed while another process has the file open for
    // writing.
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return {};
    std::string bytes(most, '\0');
    DWORD read = 0;
    // Pipes and character devices are not FILE_TYPE_DISK, so they are turned away before a read
    // that might wait.
    if (GetFileType(file) != FILE_TYPE_DISK ||
        !ReadFile(file, bytes.data(), static_cast<DWORD>(most), &read, nullptr)) {
        read = 0;
    }
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

namespace {

// A name Windows keeps for a device in every folder: the part before the first dot, without
// the spaces after it, is CON, PRN, AUX, NUL, COM1-9 or LPT1-9 (also with the superscripts
// 1, 2 and 3), or CONIN$ or CONOUT$.
bool IsDeviceName(std::string_view name) {
    // "nul.tar.gz" is cut to "nul", and "con .txt" to "con " and then "con". Without a dot, find
    // gives npos and the whole name is kept.
    name = name.substr(0, name.find('.'));
    while (!name.empty() && (name.back() == ' ')) name.remove_suffix(1);
    std::string upper(name);
    // Only ASCII letters are changed, whatever the locale, so the UTF-8 bytes of the superscript
    // digits compared below stay as they are.
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    }
    if (upper == "CON" || upper == "PRN" || upper == "AUX" || upper == "NUL" || upper == "CONIN$" ||
        upper == "CONOUT$") {
        return true;
    }
    if (!upper.starts_with("COM") && !upper.starts_with("LPT"))
        return false;
    // What follows the three letters must be just one digit: "COM1" leaves "1" and is a device,
    // while "COM10" leaves "10" and "COM" leaves nothing, and neither is. A superscript digit is
    // two bytes in UTF-8, hence the separate comparisons.
    const std::string_view number = std::string_view(upper).substr(3);
    return (number.size() == 1 && number[0] >= '1' && number[0] <= '9') || number == "\xC2\xB9" ||
           number == "\xC2\xB2" || number == "\xC2\xB3";
}

}  // namespace

// Tests each part between separators, so "out/nul/x.svg" is caught by its middle part.
bool NamesDevice(std::string_view path) {
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = path.size();
        // Doubled or trailing separators give empty parts, which are passed over. After the last
        // part, start becomes size + 1 and ends the loop.
        if (end > start && IsDeviceName(path.substr(start, end - start)))
            return true;
        start = end + 1;
    }
    return false;
}

std::string_view StoredName(std::string_view name) {
    // An empty name also ends here, as it has no character other than a dot.
    if (name.find_first_not_of('.') == std::string_view::npos)
        return name;  // "." and ".." are folders
    while (!name.empty() && (name.back() == '.' || name.back() == ' ')) name.remove_suffix(1);
    return name;
}

bool SameName(std::string_view a, std::string_view b) {
    const std::wstring wa = Widen(StoredName(a)), wb = Widen(StoredName(b));
    // The ordinal comparison ignores case by the system's own table and not by the user's
    // language. "Plan.SVG" and "plan.svg. " are the same name, the dot and space having been
    // dropped by StoredName.
    return CompareStringOrdinal(wa.data(), static_cast<int>(wa.size()), wb.data(),
                                static_cast<int>(wb.size()), TRUE) == CSTR_EQUAL;
}

unsigned long ProcessId() { return GetCurrentProcessId(); }

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    // Goes in as the room with the terminator and comes back as the length without it, which is
    // what the view below needs.
    DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &size))
        return "this computer";
    return Narrow(std::wstring_view(name, size));
}

bool ProcessRuns(unsigned long id) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    // ERROR_INVALID_PARAMETER is how OpenProcess says that no process has this id. Another
    // failure, such as access denied, leaves the process possibly running, so the answer is true.
    if (process == nullptr)
        return GetLastError() != ERROR_INVALID_PARAMETER;
    // An ended process can still be opened while someone holds a handle to it, so opening proves
    // nothing. Its handle is signalled once it has ended, and a wait of 0 that times out means it
    // still runs.
    const bool runs = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return runs;
}

namespace {

// The volume and the file's id. FileIdInfo (Windows 8 on) also answers for a handle opened
// without the right to read attributes, as a shell's redirection may be; else the older call.
FileId IdOfHandle(HANDLE file, bool folder = false) {
    // The kind must match what was asked for: a folder given to IdOf, or a file given to
    // IdOfFolder, yields an empty id, which SameFile and SameFolder never call equal to anything.
    FILE_STANDARD_INFO standard{};
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
        (standard.Directory != 0) != folder) {
        return {};
    }
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        FileId result{.regular = !folder, .volume = id.VolumeSerialNumber, .folder = folder};
        // The 128-bit id is split into two halves of 8 bytes, and SameFile and SameFolder compare
        // both. The older call below leaves index2 at 0.
        std::memcpy(&result.index, id.FileId.Identifier, 8);
        std::memcpy(&result.index2, id.FileId.Identifier + 8, 8);
        return result;
    }
    // Windows 7: the 64-bit index, as FileIdInfo gives it on NTFS.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return {};
    // The two 32-bit halves are joined, so a high part of 1 and a low part of 2 give 4294967298.
    // The cast must come before the shift, as a 32-bit value cannot be shifted by 32.
    return {
        .regular = !folder,
        .volume = info.dwVolumeSerialNumber,
        .index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow,
        .folder = folder};
}

FileId IdOfPath(const std::string& path, bool folder) {
    // Access 0 asks for neither reading nor writing, only for information about the file.
    // FILE_FLAG_BACKUP_SEMANTICS is required to open a folder, and links are followed here, unlike
    // in ReadStart.
    const HANDLE file = CreateFileW(SystemPath(path).c_str(), 0,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    // A failed open needs no test of its own, since IdOfHandle answers an invalid handle with an
    // empty id.
    const FileId id = IdOfHandle(file, folder);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return id;
}

}  // namespace

FileId IdOf(std::FILE* stream) { return IdOfHandle(HandleOf(stream)); }

FileId IdOf(const std::string& path) { return IdOfPath(path, false); }

FileId IdOfFolder(const std::string& path) { return IdOfPath(path, true); }

// The C library's errno when it has one, else the system's last error in its own words.
std::string LastErrorText() {
    // A caller that wants the words for a Windows error must set errno to 0 before the failing
    // call, as OutputStream::Flush does, or at least before this one, as ErrorOf does.
    if (errno != 0)
        return std::strerror(errno);
    // FormatMessageW allocates the text and stores its address here, which is why the pointer's
    // own address is passed and LocalFree is called below. If it fails, the pointer stays null,
    // the length is 0 and the result is "unknown error".
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text != nullptr ? text : L"", length);
    // System messages usually end in a full stop and a line break, which would be in the way
    // inside a longer message.
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L'.' || message.back() == L' ')) {
        message.remove_suffix(1);
    }
    std::string utf8 = message.empty() ? "unknown error" : Narrow(message);
    LocalFree(text);
    return utf8;
}

bool IsConsole(std::FILE* stream) {
    DWORD mode = 0;
    // This call succeeds only on a console handle, so output redirected to a file or pipe gives
    // false and OutputStream writes it as bytes.
    return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool WriteToConsole(std::FILE* stream, std::string_view utf8) {
    // Each call is converted by itself, so the text must not end inside a UTF-8 sequence.
    const std::wstring wide = Widen(utf8);
    const HANDLE console = HandleOf(stream);
    std::size_t done = 0;
    while (done < wide.size()) {
        // Consoles take limited amounts per call.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        DWORD written = 0;
        // Writing nothing counts as a failure, or the loop would never end. Progress is counted in
        // UTF-16 units: 20000 of them go out in at least three calls, of 8192, 8192 and 3616.
        if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

// _isatty is true for any character device, so this can be true where IsConsole is false, as with
// NUL.
bool IsInteractive(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::ptrdiff_t ReadSome(std::FILE* stream, char* buffer, std::size_t size) {
    // _read takes a 32-bit count and returns an int, so the cap of 1 GiB keeps every count it
    // returns apart from the -1 of an error.
    const unsigned most = static_cast<unsigned>(std::min<std::size_t>(size, 1u << 30));
    return _read(_fileno(stream), buffer, most);
}

}  // namespace itfcode::platform
