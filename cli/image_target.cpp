#include "image_target.h"

#include <cstdio>
#include <ctime>

#include "file_spot.h"
#include "options.h"
#include "platform.h"

namespace itfcode {
namespace {

using Kind = platform::FileError::Kind;

bool EndsInSeparator(std::string_view path) {
    return !path.empty() && (path.back() == '/' || path.back() == '\\');
}

// An image of this kind by its name: digits (six or more for line numbers), then the extension
// in any case ("000017.svg", "04006381333931.PNG").
bool IsImageName(std::string_view name, std::string_view extension, ImageNames names) {
    const std::size_t dot = name.rfind('.');
    const std::size_t leastDigits = names == ImageNames::kLine ? 6 : 1;
    if (dot == std::string_view::npos || dot < leastDigits)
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

std::string DeviceRefusal(const std::string& option, const std::string& path) {
    return option + " " + Quoted(path) +
           " names a device, not a file (NUL, CON, PRN, AUX, COM1-9 and LPT1-9 are devices on "
           "Windows, with any extension): name another";
}

// The one line of a lock file: who holds the folder.
std::string LockText() {
    char started[32] = "?";
    const std::time_t now = std::time(nullptr);
    if (const std::tm* utc = std::gmtime(&now))
        std::strftime(started, sizeof started, "%Y-%m-%d %H:%M:%S UTC", utc);
    return "process " + std::to_string(platform::ProcessId()) + " on " + platform::HostName() +
           ", started " + started + "\n";
}

// What a lock file says of its run, for a message: its line as it is (made safe to show),
// and whether that process is known to have ended.
std::string LockHolder(const std::string& lock) {
    const std::string start = platform::ReadStart(lock, 200);
    std::string text;
    for (const char c : start) {
        if (c == '\n')
            break;
        text += c;
    }
    if (!text.starts_with("process "))
        return {};
    std::string holder = Quoted(text).substr(1);
    holder.pop_back();
    // "process 1234 on HOST, started ...": a process of this computer that no longer runs.
    const std::size_t on = text.find(" on "), comma = text.find(", started ");
    if (on != std::string::npos && comma != std::string::npos && comma > on) {
        const std::string host = text.substr(on + 4, comma - on - 4);
        const unsigned long id = std::strtoul(text.c_str() + 8, nullptr, 10);
        if (host == platform::HostName() && !platform::ProcessRuns(id))
            holder += ", which no longer runs";
    }
    return holder;
}

// Creates the scratch file of `file` beside it, under a name of this process's own; one left by
// an earlier run that was stopped is passed by. `scratch` is its name, or empty.
platform::FileResult CreateScratch(platform::NewFile& out, const std::string& file,
                                   std::string& scratch) {
    static const std::string suffix = ".itfcode-" + std::to_string(platform::ProcessId());
    const std::string name = file + suffix;
    platform::FileResult error;
    for (int attempt = 1; attempt <= 10; ++attempt) {
        scratch = attempt == 1 ? name : name + "-" + std::to_string(attempt);
        error = out.Create(scratch);
        if (!error || error->kind != Kind::kExists)
            break;
    }
    if (error)
        scratch.clear();
    return error;
}

// An image's bytes, into a scratch file beside it, made new at the first piece (a code that
// cannot be drawn leaves no file), then renamed to the image's name once whole. In a folder
// where the system makes files without a name (`unnamedIn`), the image is one of those instead,
// named once whole: one step fewer, and no scratch file even when the run is killed.
class ScratchSink final : public itf::ByteSink {
  public:
    explicit ScratchSink(const std::string& file, const std::string* unnamedIn = nullptr)
        : file_(file), unnamedIn_(unnamedIn) {}

    bool Write(std::string_view bytes) override {
        if (!error_ && !created_)
            error_ = Create();
        if (!error_)
            error_ = out_.Write(bytes);
        return !error_;
    }
    // Why a piece was refused, if one was.
    const platform::FileResult& Error() const { return error_; }

    // The image under its name, replacing a file of that name only with `replace`; the scratch
    // file is gone either way.
    platform::FileResult Finish(bool replace) {
        if (!error_ && !created_)
            error_ = Create();
        if (!error_ && unnamedIn_ != nullptr) {
            error_ = out_.Name(file_);  // never over a file of that name
            if (!error_) {
                error_ = out_.Finish();
                if (error_)
                    platform::RemoveFile(file_);
            }
            return error_;
        }
        if (!error_)
            error_ = out_.Finish();
        if (!error_) {
            error_ = platform::Rename(scratch_, file_, replace);
            if (error_)
                platform::RemoveFile(scratch_);
        }
        return error_;
    }

  private:
    platform::FileResult Create() {
        created_ = true;
        if (unnamedIn_ != nullptr)
            return out_.CreateUnnamed(*unnamedIn_);
        return CreateScratch(out_, file_, scratch_);
    }

    const std::string& file_;
    const std::string* unnamedIn_;
    bool created_ = false;
    std::string scratch_;
    platform::NewFile out_;
    platform::FileResult error_;
};

}  // namespace

ImageTarget::Held::~Held() {
    ReleaseLock();
    for (auto folder = folders.rbegin(); folder != folders.rend(); ++folder)
        platform::RemoveEmptyFolder(*folder);
}

void ImageTarget::Held::ReleaseLock() {
    if (lock.empty())
        return;
    platform::ForgetIfInterrupted(&lock);
    platform::RemoveFile(lock);
    lock.clear();
}

void ImageTarget::ReleaseLock() { held_->ReleaseLock(); }

// The scratch file of the one file that holds every code, and the name it keeps a reference to;
// the labels gather in `pending` and go to the file a few hundred KiB at a time.
struct ImageTarget::AllInOne {
    explicit AllInOne(std::string file) : path(std::move(file)), sink(path) {}
    static constexpr std::size_t kWriteBytes = std::size_t{1} << 19;
    bool Flush() {
        const bool ok = pending.empty() || sink.Write(pending);
        pending.clear();
        return ok;
    }
    std::string path;
    ScratchSink sink;
    std::string pending;
};

ImageTarget::ImageTarget(std::string option, std::string path, std::string extension,
                         ImageNames names, Render render, bool fileHoldsAll)
    : option_(std::move(option)),
      path_(std::move(path)),
      extension_(std::move(extension)),
      names_(names),
      render_(std::move(render)),
      fileHoldsAll_(fileHoldsAll) {}

ImageTarget::~ImageTarget() = default;
ImageTarget::ImageTarget(ImageTarget&&) noexcept = default;
ImageTarget& ImageTarget::operator=(ImageTarget&&) noexcept = default;

std::optional<std::string> ImageTarget::Prepare() {
    if (platform::NamesDevice(path_))
        return DeviceRefusal(option_, path_);
    folder_ = EndsInSeparator(path_) || platform::IsDirectory(path_);
    return folder_ ? PrepareFolder() : PrepareFile();
}

std::optional<std::string> ImageTarget::MakeFolders(const std::string& path) {
    if (platform::IsDirectory(path))
        return std::nullopt;
    const std::string parent = ParentOf(path);
    if (!parent.empty() && parent != path) {
        if (auto error = MakeFolders(parent))
            return error;
    }
    if (auto error = platform::MakeFolder(path)) {
        if (error->kind == Kind::kExists && platform::IsDirectory(path))
            return std::nullopt;
        return error->kind == Kind::kExists ? std::string("a file of that name is in the way")
                                            : error->reason;
    }
    held_->folders.push_back(path);
    return std::nullopt;
}

std::optional<std::string> ImageTarget::PrepareFolder() {
    if (auto error = MakeFolders(std::string(WithoutEndSeparators(path_))))
        return "cannot create the folder " + Quoted(path_) + ": " + *error;
    // The lock first: of two runs started together, one holds the folder and finds it empty,
    // and the other is refused.
    if (auto error = TakeLock())
        return error;
    return RefuseEarlierImages();
}

std::optional<std::string> ImageTarget::TakeLock() {
    std::string lock = path_;
    if (!EndsInSeparator(lock))
        lock += '/';
    lock += LockName();
    // The lock is made as the images will be: without a name, named when whole, if this folder
    // allows it, else under its name.
    platform::FileResult error;
    {
        platform::NewFile file;
        const std::string text = LockText();
        error = file.CreateUnnamed(path_);
        if (!error)
            error = file.Write(text);
        if (!error)
            error = file.Name(lock);
        if (!error)
            error = file.Finish();
        unnamed_ = !error;
        if (error && error->kind == Kind::kUnsupported)
            error = platform::WriteNewFile(lock, text);
    }
    if (!error) {
        held_->lock = lock;
        platform::RemoveIfInterrupted(&held_->lock);
        return std::nullopt;
    }
    if (error->kind != Kind::kExists)
        return "cannot write in the folder " + Quoted(path_) + ": " + error->reason;
    const std::string holder = LockHolder(lock);
    return option_ + " " + Quoted(path_) + " is in use by another run of itfcode" +
           (holder.empty() ? std::string() : " (" + holder + ")") +
           ": if no run writes there any more (one was stopped before it could clean up), "
           "delete " +
           Quoted(lock) + " and try again";
}

std::optional<std::string> ImageTarget::RefuseEarlierImages() const {
    std::size_t earlier = 0;
    std::string first;
    const auto error = platform::ListFolder(path_, [&](std::string_view name) {
        if (IsImageName(name, extension_, names_)) {
            if (earlier == 0 || name < first)
                first = name;
            ++earlier;
        }
    });
    if (error)
        return "cannot read the folder " + Quoted(path_) + ": " + error->reason;
    if (earlier == 0)
        return std::nullopt;
    return option_ + " " + Quoted(path_) + " holds " + std::to_string(earlier) + " image" +
           (earlier == 1 ? "" : "s") + " of an earlier run (" + first +
           (earlier > 1 ? ", ..." : "") +
           "): empty the folder or name another, so that no old code is printed with the new ones";
}

std::optional<std::string> ImageTarget::PrepareFile() {
    switch (platform::EntryAt(path_)) {
        case platform::Entry::kLink:
            return option_ + " " + Quoted(path_) +
                   " is a symbolic link: nothing is written through a link; name the file "
                   "itself";
        case platform::Entry::kOther:
            return option_ + " " + Quoted(path_) +
                   " is not a regular file (a device or a pipe): name a file or a folder";
        default:
            break;
    }
    // The image is renamed into place from beside it: a scratch file there is what must work.
    platform::NewFile probe;  // removed when it goes, never finished
    std::string name;
    if (auto error = CreateScratch(probe, path_, name))
        return "cannot write " + Quoted(path_) + ": " + error->reason;
    return std::nullopt;
}

std::string ImageTarget::LockName() const { return ".itfcode-" + extension_ + ".lock"; }

bool ImageTarget::MakesName(const std::string& path) const {
    if (!folder_ || EndsInSeparator(path))
        return false;
    const std::string parent = ParentOf(path);
    if (!platform::SameFolder(platform::IdOfFolder(parent.empty() ? "." : parent),
                              platform::IdOfFolder(path_)))
        return false;
    const std::string name = path.substr(ParentOf(path).size());
    std::string_view last = name;
    while (!last.empty() && IsPathSeparator(last.front())) last.remove_prefix(1);
    last = platform::StoredName(last);
    return IsImageName(last, extension_, names_) || platform::SameName(last, LockName());
}

std::string ImageTarget::FileFor(std::size_t number, std::string_view digits) const {
    if (!folder_)
        return path_;
    std::string file = path_;
    if (!EndsInSeparator(file))
        file += '/';
    if (names_ == ImageNames::kDigits) {
        file += digits;
    } else {
        char name[32];
        std::snprintf(name, sizeof name, "%06zu", number);
        file += name;
    }
    return file + "." + extension_;
}

ImageTarget::Drawn ImageTarget::Failed(const std::string& file,
                                       const platform::FileError& error) const {
    std::string message = "cannot write the image " + Quoted(file) + ": ";
    if (error.kind == Kind::kNoSpace) {
        return {.ok = false,
                .stop = true,
                .message = message + error.reason + ": the run stops here, with " +
                           std::to_string(written_) + " image" + (written_ == 1 ? "" : "s") +
                           " written whole by " + option_};
    }
    if (error.kind == Kind::kExists && folder_) {
        return {.ok = false,
                .message = message +
                           "a file of that name appeared in the folder during the run, and is "
                           "left as it is"};
    }
    return {.ok = false, .message = message + error.reason};
}

ImageTarget::Drawn ImageTarget::Draw(std::size_t number, std::string_view digits,
                                     std::string_view numberName) {
    if (!folder_ && fileHoldsAll_)
        return Append(digits);
    if (!folder_ && drawn_) {
        if (secondReported_)
            return {false, false, {}};
        secondReported_ = true;
        return {false, false,
                option_ + " " + Quoted(path_) +
                    " is one file, which holds the first code: this code and the later "
                    "ones get no image (for one image a code, give a folder ending in /)"};
    }
    const std::string file = FileFor(number, digits);
    const bool byDigits = folder_ && names_ == ImageNames::kDigits;
    if (byDigits) {
        if (const auto first = linesOfNames_.find(file); first != linesOfNames_.end()) {
            return {false, false,
                    "no image " + Quoted(file) + ": that name was written for " +
                        std::string(numberName) + " " + std::to_string(first->second) +
                        " already, with the same digits (--image-names digits writes each "
                        "name once a run)"};
        }
    }
    std::string whyNot;
    ScratchSink sink(file, folder_ && unnamed_ ? &path_ : nullptr);
    const bool drawn = render_(digits, sink, whyNot);
    if (!drawn && sink.Error())
        return Failed(file, *sink.Error());
    // A picture given up leaves no file: the scratch file goes with the sink.
    if (!drawn)
        return {false, false, "no image " + Quoted(file) + ": " + whyNot};
    if (const auto error = sink.Finish(/*replace=*/!folder_))
        return Failed(file, *error);
    ++written_;
    drawn_ = true;
    if (byDigits)
        linesOfNames_.emplace(file, number);
    return {};
}

// A code's label after the others in the one file; a label given up leaves nothing of itself.
ImageTarget::Drawn ImageTarget::Append(std::string_view digits) {
    std::string whyNot;
    label_.text.clear();
    if (!render_(digits, label_, whyNot))
        return {false, false, "no label in " + Quoted(path_) + ": " + whyNot};
    if (!all_)
        all_ = std::make_unique<AllInOne>(path_);
    all_->pending += label_.text;
    if (all_->pending.size() >= AllInOne::kWriteBytes && !all_->Flush()) {
        const platform::FileError& error = *all_->sink.Error();
        if (error.kind != Kind::kNoSpace)
            return Failed(path_, error);
        // The file goes in place whole or not at all: none of the codes before is kept either.
        allRefused_ = true;
        return {.ok = false,
                .stop = true,
                .message = "cannot write " + Quoted(path_) + ": " + error.reason +
                           ": the run stops here, and " + Quoted(path_) +
                           " is not written (no part of it is kept)"};
    }
    ++written_;
    drawn_ = true;
    return {};
}

std::optional<std::string> ImageTarget::Finish() {
    if (!all_)
        return std::nullopt;
    if (closing_)
        all_->pending += closing_();
    all_->Flush();  // a refused piece is the sink's error, which Finish gives
    const platform::FileResult error = all_->sink.Finish(/*replace=*/true);
    all_.reset();
    if (!error)
        return std::nullopt;
    if (allRefused_)
        return std::string();  // said at the line where the run stopped
    return "cannot write " + Quoted(path_) + ": " + error->reason;
}

}  // namespace itfcode
