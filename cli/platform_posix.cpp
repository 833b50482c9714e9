/*
 * Carries out the platform calls with POSIX system calls and turns a failed call's errno into a
 * FileError through ErrorOf. A NewFile starts with Create or CreateUnnamed, takes its bytes
 * through Write, gets its name from Name if it had none, and ends with Finish. An open handle_
 * marks a file as unfinished, and the destructor then closes it and unlinks its path if it has
 * one. While a file from Create is open, its path is also held in interruptFiles, which the signal
 * handler empties from the disk before the process ends.
 */
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "interrupt_files.h"
#include "platform.h"

namespace itfcode::platform {

std::vector<std::string> Arguments(int argc, char** argv) {
    // The program's own name is skipped. With argc 0 there is nothing to skip, and both ends of
    // the range are argv, which gives an empty list.
    return std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc);
}

void UseBinaryStandardStreams() {}

std::FILE* OpenFile(const std::string& path, bool forWriting, bool append) {
    return std::fopen(path.c_str(), !forWriting ? "rb" : append ? "ab" : "wb");
}

bool IsDirectory(const std::string& path) {
    // stat follows links, so a link to a folder counts as a folder here, while EntryAt calls it a
    // link.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

namespace {

FileError ErrorOf(int error) {
    // A file over the size limit (RLIMIT_FSIZE) is as full as a full disk for the next file.
    const bool full = error == ENOSPC || error == EDQUOT || error == EFBIG;
    return {.kind = error == EEXIST ? FileError::Kind::kExists
                    : full          ? FileError::Kind::kNoSpace
                                    : FileError::Kind::kOther,
            .reason = std::strerror(error)};
}

}  // namespace

namespace {

InterruptFiles interruptFiles;

// Raising the signal again under its default action lets the parent see that the signal ended the
// process. The signal is blocked while its handler runs, so the raised one takes effect when this
// returns.
void RemoveAndEnd(int signal) {
    interruptFiles.RemoveAll([](const char* path) { ::unlink(path); });
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void RemoveIfInterrupted(const std::string* path) {
    // A static's initialiser runs once, on the first call, so the handlers are in place before the
    // first path is added.
    static const bool installed = [] {
        struct sigaction action {};
        action.sa_handler = RemoveAndEnd;
        sigemptyset(&action.sa_mask);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            struct sigaction old {};
            // A signal the caller ignores (nohup) stays ignored.
            if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler != SIG_IGN)
                ::sigaction(signal, &action, nullptr);
        }
        return true;
    }();
    (void)installed;
    // Add and Forget are both given the c_str() pointer, so the string must not change between the
    // two calls.
    interruptFiles.Add(path->c_str());
}

void ForgetIfInterrupted(const std::string* path) { interruptFiles.Forget(path->c_str()); }

NewFile::~NewFile() {
    if (handle_ >= 0) {
        Close();
        if (!path_.empty())  // an unnamed file goes with its descriptor
            ::unlink(path_.c_str());
    }
}

void NewFile::Close() {
    ForgetIfInterrupted(&path_);
    ::close(static_cast<int>(handle_));
    handle_ = -1;
}

FileResult NewFile::Create(const std::string& path) {
    // O_CREAT with O_EXCL fails with EEXIST on a name that is there, which ErrorOf turns into
    // kExists. O_CLOEXEC keeps the descriptor out of programs started later, and the umask narrows
    // 0666.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0)
        return ErrorOf(errno);
    // Set only once the open has succeeded, so a refused name, which is someone else's file, is
    // not unlinked by this object. It must also come before RemoveIfInterrupted, which takes the
    // address of its characters.
    path_ = path;
    handle_ = fd;
    RemoveIfInterrupted(&path_);
    return std::nullopt;
}

FileResult NewFile::CreateUnnamed(const std::string& folder) {
    const FileError unsupported{.kind = FileError::Kind::kUnsupported,
                                .reason = "no files without a name here"};
#ifdef O_TMPFILE
    // O_TMPFILE is given the folder, not a file name. O_EXCL must stay out here, as with it the
    // file could not be linked to a name later.
    const int fd = ::open(folder.c_str(), O_WRONLY | O_TMPFILE | O_CLOEXEC, 0666);
    if (fd < 0) {
        // A kernel without O_TMPFILE takes it for O_DIRECTORY: EISDIR; a file system without
        // it says EOPNOTSUPP.
        if (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL || errno == ENOSYS)
            return unsupported;
        return ErrorOf(errno);
    }
    // An empty path_ marks the file as unnamed, and the destructor and Finish then unlink nothing.
    path_.clear();
    handle_ = fd;
    return std::nullopt;
#else
    (void)folder;
    return unsupported;
#endif
}

FileResult NewFile::Name(const std::string& path) {
    // linkat never replaces a name, nor follows a link of that name. AT_EMPTY_PATH links the
    // descriptor itself but needs CAP_DAC_READ_SEARCH; without it (ENOENT) the file is named
    // through /proc, which every process may do for its own descriptors.
    static std::atomic<bool> emptyPathRefused{false};
    const int fd = static_cast<int>(handle_);
    if (!emptyPathRefused.load(std::memory_order_relaxed)) {
        if (::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0)
            return std::nullopt;
        if (errno != ENOENT && errno != EPERM)
            return ErrorOf(errno);
        // Remembered for the whole process, so later files go straight to /proc. Relaxed order is
        // enough because the flag guards no other data: a thread that misses it just makes one
        // more vain attempt.
        emptyPathRefused.store(true, std::memory_order_relaxed);
    }
    // The prefix is 14 characters and a descriptor at most 10 digits, so 25 bytes with the
    // terminator fit.
    char self[32];
    std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
    // The /proc entry is itself a link, and AT_SYMLINK_FOLLOW makes linkat name the open file
    // behind it.
    if (::linkat(AT_FDCWD, self, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0)
        return std::nullopt;
    // Kept because the access() call below may overwrite errno.
    const int error = errno;
    // No /proc (a chroot): the file cannot be given a name at all.
    if (error == ENOENT && ::access("/proc/self/fd", F_OK) != 0)
        return FileError{.kind = FileError::Kind::kUnsupported, .reason = std::strerror(error)};
    return ErrorOf(error);
}

FileResult NewFile::Write(std::string_view bytes) {
    // write may take fewer bytes than asked, so the loop goes on from what was taken: 3 GiB needs
    // at least three rounds of 1 GiB.
    while (!bytes.empty()) {
        // The kernel takes at most about 2 GiB a call.
        const std::size_t chunk = std::min<std::size_t>(bytes.size(), std::size_t{1} << 30);
        const ssize_t n = ::write(static_cast<int>(handle_), bytes.data(), chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A result of 0 sets no errno, so it is reported as a full disk instead of being tried
        // forever.
        if (n <= 0)
            return ErrorOf(n < 0 ? errno : ENOSPC);
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return std::nullopt;
}

FileResult NewFile::Finish() {
    // Closing is where a full network disk may show.
    const int fd = static_cast<int>(handle_);
    // Cleared before the close, so the destructor neither closes the descriptor again nor removes
    // the finished file. The number may already belong to another file once close has been called,
    // even if that failed.
    handle_ = -1;
    ForgetIfInterrupted(&path_);
    if (::close(fd) != 0 && errno != EINTR) {
        // Saved first, since unlink may change errno.
        const int error = errno;
        if (!path_.empty())
            ::unlink(path_.c_str());
        return ErrorOf(error);
    }
    return std::nullopt;
}

FileResult Rename(const std::string& from, const std::string& to, bool replace) {
    if (replace) {
        if (::rename(from.c_str(), to.c_str()) != 0)
            return ErrorOf(errno);
        return std::nullopt;
    }
#ifdef RENAME_NOREPLACE
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return std::nullopt;
    // A name already taken (EEXIST) ends here as kExists. Only the errors that say the flag or the
    // call is not supported go on to the link below.
    if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
        return ErrorOf(errno);
#endif
    // Where the file system cannot rename without replacing: a second name, which is never
    // given over an existing one, then the first taken away.
    if (::link(from.c_str(), to.c_str()) != 0)
        return ErrorOf(errno);
    ::unlink(from.c_str());
    return std::nullopt;
}

bool RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

FileResult MakeFolder(const std::string& path) {
    if (::mkdir(path.c_str(), 0777) != 0)
        return ErrorOf(errno);
    return std::nullopt;
}

bool RemoveEmptyFolder(const std::string& path) { return ::rmdir(path.c_str()) == 0; }

FileResult ListFolder(const std::string& path, const std::function<void(std::string_view)>& each) {
    DIR* folder = ::opendir(path.c_str());
    if (folder == nullptr)
        return ErrorOf(errno);
    // readdir returns null both at the end and on an error, and only errno tells them apart, so it
    // has to be 0 before each call.
    errno = 0;
    while (const dirent* entry = ::readdir(folder)) {
        // The view points into readdir's own entry, which the next call may overwrite, so a
        // callback that keeps the name must copy it.
        const std::string_view name = entry->d_name;
        if (name != "." && name != "..")
            each(name);
        // The callback may have left errno set, which would look like a failed readdir at the end
        // of the folder.
        errno = 0;
    }
    const int error = errno;
    ::closedir(folder);
    if (error != 0)
        return ErrorOf(error);
    return std::nullopt;
}

Entry EntryAt(const std::string& path) {
    struct stat info {};
    // ENOTDIR means that a part of the path is not a folder, so nothing can be there. Other
    // failures, such as a folder that may not be searched, give kOther, so that the name is not
    // taken for a free one.
    if (::lstat(path.c_str(), &info) != 0)
        return errno == ENOENT || errno == ENOTDIR ? Entry::kNone : Entry::kOther;
    return S_ISLNK(info.st_mode)   ? Entry::kLink
           : S_ISDIR(info.st_mode) ? Entry::kFolder
           : S_ISREG(info.st_mode) ? Entry::kFile
                                   : Entry::kOther;
}

std::string ReadStart(const std::string& path, std::size_t most) {
    // O_NONBLOCK keeps the open from waiting for a writer when the name is a FIFO. The fstat below
    // then looks at what was really opened and reads only a regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string bytes(most, '\0');
    struct stat info {};
    ssize_t n =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) ? ::read(fd, bytes.data(), most) : -1;
    ::close(fd);
    bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return bytes;
}

bool NamesDevice(std::string_view) { return false; }

bool SameName(std::string_view a, std::string_view b) { return a == b; }

std::string_view StoredName(std::string_view name) { return name; }

unsigned long ProcessId() { return static_cast<unsigned long>(::getpid()); }

std::string HostName() {
    // Zeroed, with its last byte held back from gethostname, so the name is terminated even when
    // it is cut short.
    char name[HOST_NAME_MAX + 1] = {};
    if (::gethostname(name, sizeof name - 1) != 0)
        return "this computer";
    return name;
}

bool ProcessRuns(unsigned long id) {
    // To kill, 0 means the caller's own process group, and an id above INT_MAX could turn negative
    // in the cast and also mean a group. Neither can be told, so the answer is true.
    if (id == 0 || id > static_cast<unsigned long>(INT_MAX))
        return true;
    // Signal 0 sends nothing and only checks the id. A failure other than ESRCH, such as EPERM for
    // another user's process, still means that it exists.
    return ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH;
}

namespace {

FileId IdOfStat(const struct stat& info) {
    return {.regular = S_ISREG(info.st_mode),
            .volume = static_cast<unsigned long long>(info.st_dev),
            .index = static_cast<unsigned long long>(info.st_ino),
            .folder = S_ISDIR(info.st_mode)};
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

// IdOfStat sets regular or folder from the mode, so one lookup serves both questions.
FileId IdOfFolder(const std::string& path) { return IdOf(path); }

std::string LastErrorText() { return std::strerror(errno); }

bool IsConsole(std::FILE*) { return false; }

bool WriteToConsole(std::FILE*, std::string_view) { return false; }

bool IsInteractive(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

std::ptrdiff_t ReadSome(std::FILE* stream, char* buffer, std::size_t size) {
    const std::size_t most = std::min<std::size_t>(size, SSIZE_MAX);
    for (;;) {
        const ssize_t n = ::read(::fileno(stream), buffer, most);
        // A read broken off by a signal before it got anything is started again, and is not
        // reported as an error.
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

}  // namespace itfcode::platform
