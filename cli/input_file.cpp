#include "input_file.h"

#include <cerrno>
#include <cstring>

#include "options.h"
#include "platform.h"

namespace itfcode {

std::optional<std::string> InputFile::Open(const std::string& path) {
    name_ = path;
    if (path == kStandardStream) {
        stream_ = stdin;
        return std::nullopt;
    }
    // A folder opens on some systems and fails only at the first read; say so at once.
    if (platform::IsDirectory(path))
        return "cannot read " + Quoted(path) + ": " + std::strerror(EISDIR);
    errno = 0;
    file_.reset(platform::OpenFile(path, false));
    if (!file_)
        return "cannot read " + Quoted(path) + ": " + platform::LastErrorText();
    stream_ = file_.get();
    return std::nullopt;
}

std::ptrdiff_t InputFile::Read(char* buffer, std::size_t size) {
    errno = 0;
    const std::ptrdiff_t n = platform::ReadSome(stream_, buffer, size);
    if (n < 0)
        error_ = platform::LastErrorText();
    return n;
}

}  // namespace itfcode
