/*
 * Parses a subcommand's arguments, loads an image file as a grey picture and formats messages and
 * JSON strings. LoadImage is the main path: ReadWhole takes in the bytes, KindOf picks the format,
 * an SVG or PDF is drawn as PNG by an outside program through OutputOf (not on Windows), and
 * ReadPng decodes the result. The loading functions report failure as an empty optional with the
 * reason in `error`, so callers must look at the optional before using the value.
 */
#include "verify_io.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "options.h"
#include "platform.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace itfcode::verify_io {
namespace {

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Only `s` is folded, and just for A-Z, so `suffix` must be given in lower case: ".SVG" matches
// ".svg".
bool EndsWithNoCase(std::string_view s, std::string_view suffix) {
    if (s.size() < suffix.size())
        return false;
    for (std::size_t i = 0; i < suffix.size(); ++i) {
        char c = s[s.size() - suffix.size() + i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != suffix[i])
            return false;
    }
    return true;
}

// The largest file read: a PNG at kMaxPngPixels is far smaller, even uncompressed at 8 bits.
constexpr std::size_t kMaxImageBytes = std::size_t{256} << 20;

#ifndef _WIN32
// The standard output of `argv` run without a shell, at most `limit` bytes.
std::optional<std::string> OutputOf(const std::vector<std::string>& argv, std::size_t limit,
                                    std::string& error) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        error = platform::LastErrorText();
        return std::nullopt;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child runs these in the order added: its standard output becomes the pipe, it drops the
    // reading end, and its error messages go to /dev/null, so they don't mix with ours.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], 1);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 1 /* O_WRONLY */, 0);
    // The pointers refer into `argv`, which must stay unchanged until the spawn; the null pointer
    // ends the list.
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent must give up its writing end, or the read loop would wait forever: a pipe reports
    // its end once no writer is left.
    close(pipeFds[1]);
    // posix_spawnp returns the error number itself, so strerror gets `spawned` and not errno.
    if (spawned != 0) {
        close(pipeFds[0]);
        error = argv[0] + " is not there (" + std::strerror(spawned) + ")";
        return std::nullopt;
    }
    std::string out;
    char buffer[1 << 16];
    bool tooLong = false;
    for (;;) {
        const ssize_t n = read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        // Tested before the append, so `out` does not grow past `limit`.
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            tooLong = true;
            break;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    // Closed before the wait: after an early stop the child may still be writing, and with no
    // reader left its write fails instead of blocking on a full pipe, which would keep waitpid
    // from returning.
    close(pipeFds[0]);
    int status = 0;
    // Collects the child so that it doesn't stay behind as a zombie; a signal merely restarts the
    // wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Comes before the exit status, because a child cut off in the middle of writing tends to end
    // in failure, and that would hide the real reason.
    if (tooLong) {
        error = "its picture from " + argv[0] + " is over " + std::to_string(limit >> 20) + " MB";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        // 127: posix_spawnp of some C libraries starts the child before it finds no program.
        error = WIFEXITED(status) && WEXITSTATUS(status) == 127 ? argv[0] + " is not installed"
                                                                : argv[0] + " could not draw it";
        return std::nullopt;
    }
    return out;
}
#endif

}  // namespace

// Sorts the arguments into files, values and flags, and stops at the first problem, which stays in
// error_. What was gathered up to then is kept, so error_ has to be looked at before the rest is
// used.
Arguments::Arguments(std::span<const std::string> args, std::vector<std::string_view> withValue,
                     std::vector<std::string_view> flags) {
    bool onlyFiles = false;
    for (std::size_t i = 0; i < args.size() && error_.empty(); ++i) {
        const std::string& a = args[i];
        // A lone "-" counts as a file name. After "--" everything does, which lets a file such as
        // "-a.png" be named.
        if (onlyFiles || a == "-" || !StartsWith(a, "-")) {
            files_.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyFiles = true;
            continue;
        }
        // Without "=" eq is npos and `name` is the whole argument. "--dpi=300" splits into "--dpi"
        // and "300", while "--dpi 300" takes its value from the next argument.
        const std::size_t eq = a.find('=');
        const std::string name = a.substr(0, eq);
        bool known = false;
        for (std::string_view v : withValue) {
            if (name != v)
                continue;
            known = true;
            if (eq != std::string::npos) {
                values_.emplace_back(name, a.substr(eq + 1));
            } else if (i + 1 < args.size()) {
                // The next argument is taken whatever it looks like, so a value may begin with
                // "-", as a negative number does.
                values_.emplace_back(name, args[++i]);
            } else {
                error_ = "option " + Quoted(name) + " needs a value";
            }
        }
        for (std::string_view f : flags) {
            // Compared with the whole argument and not with `name`, so a flag given a value, as in
            // "--flag=1", is reported as unknown.
            if (a != f)
                continue;
            known = true;
            flags_.push_back(a);
        }
        if (!known)
            error_ = "unknown option " + Quoted(a);
    }
}

bool Arguments::Has(std::string_view flag) const {
    for (const std::string& f : flags_)
        if (f == flag)
            return true;
    return false;
}

std::optional<std::string> Arguments::Value(std::string_view option) const {
    std::optional<std::string> value;
    for (const auto& [name, v] : values_)
        if (name == option)
            value = v;  // the last one given
    return value;
}

// Gives nothing both for an absent option and for a bad one; `error` tells them apart. An error
// already there is left alone and ends the call early, so several options can be read in a row
// with one check at the end, and the first problem is the one reported.
std::optional<double> Number(const Arguments& a, std::string_view option, double min, double max,
                             std::string& error) {
    const std::optional<std::string> text = a.Value(option);
    if (!text || !error.empty())
        return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(text->c_str(), &end);
    // Empty text needs its own test, since strtod then stops at the terminator and looks
    // successful. "300x" stops at the x, 1e999 sets errno, and "inf" and "nan" parse without
    // complaint, so isfinite turns them away.
    if (text->empty() || *end != '\0' || errno != 0 || !std::isfinite(value) || value < min ||
        value > max) {
        error = std::string(option) + " " + Quoted(*text) + " is not a number from " +
                Fixed(min, min == std::floor(min) ? 0 : 2) + " to " +
                Fixed(max, max == std::floor(max) ? 0 : 2);
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> ReadWhole(const std::string& path, std::size_t limit,
                                     std::string& error) {
    std::FILE* stream = stdin;
    // Owns just a file opened here. It stays null for standard input, which must not be closed.
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(nullptr, std::fclose);
    if (path != kStandardStream) {
        // Some systems open a folder for reading and fail at the first read, with a less helpful
        // message.
        if (platform::IsDirectory(path)) {
            error = "cannot read " + Quoted(path) + ": it is a folder";
            return std::nullopt;
        }
        errno = 0;
        file.reset(platform::OpenFile(path, false));
        if (!file) {
            error = "cannot read " + Quoted(path) + ": " + platform::LastErrorText();
            return std::nullopt;
        }
        stream = file.get();
    }
    std::string bytes;
    char buffer[1 << 16];
    for (;;) {
        errno = 0;
        const std::size_t n = std::fread(buffer, 1, sizeof buffer, stream);
        // Zero means either the end or an error, and ferror tells which. A short read above zero
        // is kept, and the next round finds out why it was short.
        if (n == 0) {
            if (std::ferror(stream)) {
                error = "cannot read " + Quoted(path) + ": " + platform::LastErrorText();
                return std::nullopt;
            }
            break;
        }
        if (bytes.size() + n > limit) {
            error =
                Quoted(path) + " is over " + std::to_string(limit >> 20) + " MB, too big to check";
            return std::nullopt;
        }
        bytes.append(buffer, n);
    }
    return bytes;
}

// Content goes before the name, so a PNG saved as "label.svg" is still read as a PNG. The
// signatures of PNG and PDF are tested first because "<svg" is looked for anywhere in the bytes,
// an XML declaration or comments being allowed ahead of it, and could also turn up inside the
// other two.
ImageKind KindOf(std::string_view bytes, std::string_view path) {
    if (StartsWith(bytes, "\x89PNG"))
        return ImageKind::kPng;
    if (StartsWith(bytes, "%PDF"))
        return ImageKind::kPdf;
    if (EndsWithNoCase(path, ".svg") || bytes.find("<svg") != std::string_view::npos)
        return ImageKind::kSvg;
    if (EndsWithNoCase(path, ".png"))
        return ImageKind::kPng;
    if (EndsWithNoCase(path, ".pdf"))
        return ImageKind::kPdf;
    return ImageKind::kUnknown;
}

// A `dpi` of 0 or less means none was given. For an SVG or PDF it is the resolution to draw at and
// is required; for a PNG it replaces the resolution stored in the file.
std::optional<itf::verify::GreyImage> LoadImage(const std::string& path, double dpi,
                                                std::string& error) {
    std::optional<std::string> bytes = ReadWhole(path, kMaxImageBytes, error);
    if (!bytes)
        return std::nullopt;
    const ImageKind kind = KindOf(*bytes, path);
    if (kind == ImageKind::kUnknown) {
        error = Quoted(path) + " is not a PNG, SVG or PDF file";
        return std::nullopt;
    }
    if (kind != ImageKind::kPng) {
        const std::string what = kind == ImageKind::kSvg ? "an SVG" : "a PDF";
#ifdef _WIN32
        (void)dpi;
        error = Quoted(path) + " is " + what +
                " file, which this system has no rasteriser for: export it as a PNG at the "
                "printer's resolution and check that";
        return std::nullopt;
#else
        // The drawing program is handed a name, not the bytes, and standard input has been read to
        // its end by now.
        if (path == kStandardStream) {
            error = "an SVG or PDF is read from a file, not from standard input";
            return std::nullopt;
        }
        if (dpi <= 0) {
            error =
                Quoted(path) + " is " + what + " file, which has no printer resolution: give --dpi";
            return std::nullopt;
        }
        // The programs get a whole number: 203.2 is passed as 203.
        const std::string resolution = std::to_string(static_cast<int>(std::lround(dpi)));
        // Read from a name that cannot pass for an option.
        const std::string name = StartsWith(path, "-") ? "./" + path : path;
        // Each element reaches the program as one argument, so spaces in `name` need no quoting.
        // The white background stands in for paper where an SVG is transparent, and just the first
        // page of a PDF is drawn. Neither command names an output file, so the picture comes out
        // on standard output, where OutputOf reads it.
        std::vector<std::string> command =
            kind == ImageKind::kSvg
                ? std::vector<std::string>{"rsvg-convert", "--dpi-x",
                                           resolution,     "--dpi-y",
                                           resolution,     "--background-color",
                                           "white",        "--format",
                                           "png",          name}
                : std::vector<std::string>{"pdftoppm", "-r",          resolution, "-png",
                                           "-gray",    "-f",          "1",        "-l",
                                           "1",        "-singlefile", name};
        std::string why;
        std::optional<std::string> png = OutputOf(command, kMaxImageBytes, why);
        if (!png) {
            error = Quoted(path) + ": " + why + " (" + what + " is drawn by " + command[0] +
                    (kind == ImageKind::kSvg ? ", of librsvg" : ", of poppler") + ")";
            return std::nullopt;
        }
        // From here on `bytes` holds a PNG, whatever the file was.
        bytes = std::move(png);
#endif
    }
    itf::verify::PngReadResult read = itf::verify::ReadPng(*bytes);
    if (!read.error.empty()) {
        error = Quoted(path) + ": " + read.error;
        return std::nullopt;
    }
    // The resolution asked for wins over the one stored in the PNG, in both directions.
    if (kind != ImageKind::kPng || dpi > 0) {
        read.image.dpi = read.image.dpiDown = dpi;
    } else if (std::abs(read.image.dpi - read.image.dpiDown) > 1e-3 * read.image.dpi) {
        // Heights would be measured in the wrong unit: a bar of 16 mm read as one of 32 mm.
        error = Quoted(path) + ": its pixels are not square (" + Fixed(read.image.dpi, 0) +
                " dpi across, " + Fixed(read.image.dpiDown, 0) +
                " down, in its pHYs chunk): save it at one resolution, or give --dpi if its "
                "pixels are in fact square";
        return std::nullopt;
    }
    // The move is needed because a member of a local variable would otherwise be copied, pixels
    // and all.
    return std::move(read.image);
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

namespace {

// The length of the well-formed UTF-8 sequence at the start of `text`, or 0.
std::size_t Utf8SequenceAt(std::string_view text) {
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    // Reads the first byte unchecked, so `text` must not be empty. A lead of 0x80 to 0xBF is a
    // continuation byte, 0xC0 and 0xC1 could start just overlong forms, and 0xF5 upwards would lie
    // past U+10FFFF.
    const unsigned lead = byte(0);
    const std::size_t length = lead < 0x80   ? 1
                               : lead < 0xC2 ? 0
                               : lead < 0xE0 ? 2
                               : lead < 0xF0 ? 3
                               : lead < 0xF5 ? 4
                                             : 0;
    // A sequence cut short by the end of the text counts as malformed, which also keeps the reads
    // below in bounds.
    if (length == 0 || length > text.size())
        return 0;
    for (std::size_t i = 1; i < length; ++i)
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
    // No overlong forms, no surrogates, nothing past U+10FFFF.
    if ((lead == 0xE0 && byte(1) < 0xA0) || (lead == 0xED && byte(1) >= 0xA0) ||
        (lead == 0xF0 && byte(1) < 0x90) || (lead == 0xF4 && byte(1) >= 0x90))
        return 0;
    return length;
}

}  // namespace

// Goes through the text one whole UTF-8 sequence at a time, taking off at least one byte per
// round, so it ends on malformed input too.
std::string JsonString(std::string_view text) {
    std::string out = "\"";
    while (!text.empty()) {
        const char c = text.front();
        const auto u = static_cast<unsigned char>(c);
        const std::size_t length = Utf8SequenceAt(text);
        // Just one byte is dropped, so good text right after a bad byte survives. The cut-off
        // sequence E2 82 gives two replacements, one for each byte.
        if (length == 0) {
            out += "\\ufffd";  // JSON is UTF-8: a byte that is not (a file's name) is replaced
            text.remove_prefix(1);
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", u);
            out += esc;
        } else {
            out += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return out + "\"";
}

// The stream object lives for this one message, so the text is flushed before it goes away.
void Say(std::FILE* stream, std::string_view text) {
    OutputStream out(stream, Encoding::kUtf8, false);
    out.TextLine(text);
    out.Flush();
}

// Returns the exit status for wrong usage, so a caller can report and leave in a single return
// statement.
int UsageError(std::string_view sub, const std::string& message) {
    Say(stderr, "itfcode " + std::string(sub) + ": " + message + "\nTry 'itfcode " +
                    std::string(sub) + " --help'.");
    return 2;
}

}  // namespace itfcode::verify_io
