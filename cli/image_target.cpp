#include "image_target.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <system_error>

#include "options.h"
#include "platform.h"

namespace itfcode {
namespace {

namespace fs = std::filesystem;

// File names are UTF-8 throughout; std::filesystem would read a plain string in the ANSI code
// page on Windows.
fs::path PathOf(std::string_view utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

std::string Utf8Of(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}

bool EndsInSeparator(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// "000017.svg": six digits or more, then the extension (in any case).
bool IsNumberedImage(std::string_view name, std::string_view extension) {
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot < 6)
        return false;
    for (std::size_t i = 0; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return false;
    }
    const std::string_view ext = name.substr(dot + 1);
    if (ext.size() != extension.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        if (lower(ext[i]) != lower(extension[i]))
            return false;
    }
    return true;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Writes `bytes` to the file `path`; returns the system's reason when it cannot.
std::optional<std::string> WriteFile(const std::string& path, std::string_view bytes) {
    errno = 0;
    File out(platform::OpenFile(path, true));
    // An empty write (the probe) passes no pointer to fwrite: an empty view's may be null.
    bool ok = out != nullptr && (bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(),
                                                              out.get()) == bytes.size());
    ok = ok && std::fflush(out.get()) == 0;
    // Closing is where a full disk may show.
    ok = ok && std::fclose(out.release()) == 0;
    if (ok)
        return std::nullopt;
    return std::string(errno != 0 ? std::strerror(errno) : "write failed");
}

// An image file, created at its first piece: a code that cannot be drawn leaves no file.
class FileSink final : public itf::ByteSink {
  public:
    explicit FileSink(const std::string& path) : path_(path) {}

    bool Write(std::string_view bytes) override {
        if (failed_)
            return false;
        errno = 0;
        if (!file_) {
            file_.reset(platform::OpenFile(path_, true));
            // The pieces are large: each goes to the system as it is, in one write.
            if (file_)
                std::setvbuf(file_.get(), nullptr, _IONBF, 0);
        }
        failed_ = !file_ || std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size();
        if (failed_)
            error_ = errno;
        return !failed_;
    }
    bool Opened() const { return file_ != nullptr; }

    // Closes the file; returns the system's reason when it could not be written whole.
    std::optional<std::string> Close() {
        if (!failed_ && file_) {
            errno = 0;
            // Closing is where a full disk may show.
            failed_ = std::fflush(file_.get()) != 0;
            failed_ = std::fclose(file_.release()) != 0 || failed_;
            if (failed_)
                error_ = errno;
        }
        file_.reset();
        if (!failed_)
            return std::nullopt;
        return std::string(error_ != 0 ? std::strerror(error_) : "write failed");
    }

  private:
    const std::string& path_;
    File file_;
    bool failed_ = false;
    int error_ = 0;
};

}  // namespace

ImageTarget::ImageTarget(std::string option, std::string path, std::string extension, Render render)
    : option_(std::move(option)),
      path_(std::move(path)),
      extension_(std::move(extension)),
      render_(std::move(render)) {}

std::optional<std::string> ImageTarget::Prepare() {
    folder_ = EndsInSeparator(path_) || platform::IsDirectory(path_);
    return folder_ ? PrepareFolder() : PrepareFile();
}

std::optional<std::string> ImageTarget::PrepareFolder() {
    const fs::path folder = PathOf(path_);
    std::error_code error;
    fs::create_directories(folder, error);
    if (error || !platform::IsDirectory(path_)) {
        return "cannot create the folder " + Quoted(path_) + ": " +
               (error ? error.message() : std::string("not a folder"));
    }

    std::size_t earlier = 0;
    std::string first;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        const std::string name = Utf8Of(it->path().filename());
        if (IsNumberedImage(name, extension_)) {
            if (earlier == 0 || name < first)
                first = name;
            ++earlier;
        }
    }
    if (error)
        return "cannot read the folder " + Quoted(path_) + ": " + error.message();
    if (earlier > 0) {
        std::string message = option_ + " " + Quoted(path_) + " holds " + std::to_string(earlier) +
                              " image" + (earlier == 1 ? "" : "s") + " of an earlier run (" +
                              first + (earlier > 1 ? ", ..." : "") +
                              "): empty the folder or name another, so that no old code is "
                              "printed with the new ones";
        return message;
    }

    // The folder may exist and still refuse files: try one.
    const std::string probe = FileFor(0) + ".itfcode-probe";
    if (auto reason = WriteFile(probe, {}))
        return "cannot write in the folder " + Quoted(path_) + ": " + *reason;
    fs::remove(PathOf(probe), error);
    return std::nullopt;
}

std::optional<std::string> ImageTarget::PrepareFile() {
    const bool existed = fs::exists(PathOf(path_));
    // Appending leaves an existing file as it is until its image is drawn.
    errno = 0;
    File probe(platform::OpenFile(path_, true, /*append=*/true));
    if (!probe) {
        return "cannot write " + Quoted(path_) + ": " +
               (errno != 0 ? std::strerror(errno) : "cannot open");
    }
    probe.reset();
    if (!existed) {
        std::error_code error;
        fs::remove(PathOf(path_), error);
    }
    return std::nullopt;
}

std::string ImageTarget::FileFor(std::size_t number) const {
    if (!folder_)
        return path_;
    char name[32];
    std::snprintf(name, sizeof name, "%06zu.", number);
    std::string file = path_;
    if (!EndsInSeparator(file))
        file += '/';
    return file + name + extension_;
}

ImageTarget::Drawn ImageTarget::Draw(std::size_t number, std::string_view digits) {
    if (!folder_ && drawn_) {
        if (secondReported_)
            return {false, {}};
        secondReported_ = true;
        return {false, option_ + " " + Quoted(path_) +
                           " is one file, which holds the first code: this code and the later "
                           "ones get no image (for one image a code, give a folder ending in /)"};
    }
    const std::string file = FileFor(number);
    std::string whyNot;
    FileSink sink(file);
    const bool drawn = render_(digits, sink, whyNot);
    if (!drawn && !sink.Opened())
        return {false, "no image " + Quoted(file) + ": " + whyNot};
    if (auto reason = sink.Close())
        return {false, "cannot write the image " + Quoted(file) + ": " + *reason};
    drawn_ = true;
    return {};
}

}  // namespace itfcode
