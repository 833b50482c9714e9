#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform.h"

namespace itfcode::platform {
namespace {

std::wstring Widen(std::string_view utf8) {
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), length);
    return wide;
}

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

HANDLE HandleOf(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

}  // namespace

std::vector<std::string> Arguments(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.push_back(Narrow(argv[i]));
    return args;
}

void UseBinaryStandardStreams() {
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
}

std::FILE* OpenFile(const std::string& path, bool forWriting, bool append) {
    return _wfopen(Widen(path).c_str(), !forWriting ? L"rb" : append ? L"ab" : L"wb");
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesW(Widen(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

namespace {

// The volume and the file's id. FileIdInfo (Windows 8 on) also answers for a handle opened
// without the right to read attributes, as a shell's redirection may be; else the older call.
FileId IdOfHandle(HANDLE file) {
    FILE_STANDARD_INFO standard{};
    if (file == INVALID_HANDLE_VALUE || GetFileType(file) != FILE_TYPE_DISK ||
        !GetFileInformationByHandleEx(file, FileStandardInfo, &standard, sizeof standard) ||
        standard.Directory) {
        return {};
    }
    FILE_ID_INFO id{};
    if (GetFileInformationByHandleEx(file, FileIdInfo, &id, sizeof id)) {
        FileId result{.regular = true, .volume = id.VolumeSerialNumber};
        std::memcpy(&result.index, id.FileId.Identifier, 8);
        std::memcpy(&result.index2, id.FileId.Identifier + 8, 8);
        return result;
    }
    // Windows 7: the 64-bit index, as FileIdInfo gives it on NTFS.
    BY_HANDLE_FILE_INFORMATION info{};
    if (!GetFileInformationByHandle(file, &info))
        return {};
    return {
        .regular = true,
        .volume = info.dwVolumeSerialNumber,
        .index = (static_cast<unsigned long long>(info.nFileIndexHigh) << 32) | info.nFileIndexLow};
}

}  // namespace

FileId IdOf(std::FILE* stream) { return IdOfHandle(HandleOf(stream)); }

FileId IdOf(const std::string& path) {
    const HANDLE file =
        CreateFileW(Widen(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    const FileId id = IdOfHandle(file);
    if (file != INVALID_HANDLE_VALUE)
        CloseHandle(file);
    return id;
}

// The C library's errno when it has one, else the system's last error in its own words.
std::string LastErrorText() {
    if (errno != 0)
        return std::strerror(errno);
    wchar_t* text = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, GetLastError(), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring_view message(text != nullptr ? text : L"", length);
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
    return GetConsoleMode(HandleOf(stream), &mode) != 0;
}

bool WriteToConsole(std::FILE* stream, std::string_view utf8) {
    const std::wstring wide = Widen(utf8);
    const HANDLE console = HandleOf(stream);
    std::size_t done = 0;
    while (done < wide.size()) {
        // Consoles take limited amounts per call.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(wide.size() - done, 8192));
        DWORD written = 0;
        if (!WriteConsoleW(console, wide.data() + done, chunk, &written, nullptr) || written == 0) {
            return false;
        }
        done += written;
    }
    return true;
}

bool IsInteractive(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

}  // namespace itfcode::platform
