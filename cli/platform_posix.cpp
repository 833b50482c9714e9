#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform.h"

namespace itfcode::platform {

std::vector<std::string> Arguments(int argc, char** argv) {
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

std::FILE* OpenFile(const std::string& path, bool forWriting) {
    return std::fopen(path.c_str(), forWriting ? "wb" : "rb");
}

bool IsDirectory(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool MakeDirectory(const std::string& path) {
    return ::mkdir(path.c_str(), 0777) == 0 || (errno == EEXIST && IsDirectory(path));
}

bool IsConsole(std::FILE*) { return false; }

bool WriteToConsole(std::FILE*, std::string_view) { return false; }

bool IsInteractive(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

}  // namespace itfcode::platform
