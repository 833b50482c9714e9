#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace itfcode::platform {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

std::FILE* OpenFile(const std::string& path, bool forWriting, bool append) {
    return std::fopen(path.c_str(), !forWriting ? "rb" : append ? "ab" : "wb");
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

FileId IdOfStat(const struct stat& info) {
    return {.regular = S_ISREG(info.st_mode),
            .volume = static_cast<unsigned long long>(info.st_dev),
            .index = static_cast<unsigned long long>(info.st_ino)};
}

}  // namespace

FileId IdOf(std::FILE* stream) {
    struct stat info {};
    return ::fstat(::fileno(stream), &info) == 0 ? IdOfStat(info) : FileId{};
}

FileId IdOf(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? IdOfStat(info) : FileId{};
}

std::string LastErrorText() { return std::strerror(errno); }

bool IsConsole(std::FILE*) { return false; }

bool WriteToConsole(std::FILE*, std::string_view) { return false; }

bool IsInteractive(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace itfcode::platform
