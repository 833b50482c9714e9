#include "itfcode.h"

#include <cstdio>
#include <memory>
#include <optional>

#include "code_line.h"
#include "line_reader.h"
#include "options.h"
#include "output_stream.h"
#include "platform.h"
#include "svg_image.h"
#include "version.h"

namespace itfcode {
namespace {

#define ITFCODE_STRINGIFY2(x) #x
#define ITFCODE_STRINGIFY(x) ITFCODE_STRINGIFY2(x)
constexpr const char kVersion[] = ITFCODE_STRINGIFY(CODBAR_VERSION_MAJOR) "." ITFCODE_STRINGIFY(
    CODBAR_VERSION_MINOR) "." ITFCODE_STRINGIFY(CODBAR_VERSION_PATCH);

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// Where the images go: one file for a single code, or numbered files in a folder.
class SvgTarget {
  public:
    SvgTarget(std::string path, bool folder, const itf::SymbolStyle& style)
        : path_(std::move(path)), folder_(folder), style_(style) {}

    // Draws the code of text number `number`; returns a reason when it cannot.
    std::optional<std::string> Draw(std::size_t number, std::string_view digits) {
        std::string file = path_;
        if (folder_) {
            char name[32];
            std::snprintf(name, sizeof name, "%06zu.svg", number);
            if (file.back() != '/' && file.back() != '\\')
                file += '/';
            file += name;
        } else if (drawn_) {
            return "--svg FILE draws one code: give a folder for several";
        }
        const std::string svg = SvgImage(digits, style_);
        const File out(platform::OpenFile(file, true));
        const bool ok = out && std::fwrite(svg.data(), 1, svg.size(), out.get()) == svg.size() &&
                        std::fflush(out.get()) == 0;
        if (!ok)
            return "cannot write the image " + Quoted(file);
        drawn_ = true;
        return std::nullopt;
    }

  private:
    std::string path_;
    bool folder_;
    itf::SymbolStyle style_;
    bool drawn_ = false;
};

class Encoder {
  public:
    Encoder(const Options& options, OutputStream& out, OutputStream& err,
            std::optional<SvgTarget>& svg)
        : options_(options), out_(out), err_(err), svg_(svg) {}

    // Encodes text `number` and writes its line; `kind` is "line" or "argument".
    void Text(const char* kind, std::size_t number, std::string_view text) {
        char* room = out_.LineRoom(CodeRoom(text.size()));
        EncodeLine(text, options_.mode, out_.Charset(), room, result_);
        switch (result_.status) {
            case LineStatus::kBlank:
                out_.EndLine(0);
                break;
            case LineStatus::kEncoded:
                if (svg_) {
                    if (auto reason = svg_->Draw(number, result_.Digits())) {
                        Refuse(kind, number, 0, *reason);
                        return;
                    }
                }
                out_.EndLine(result_.code.size());
                break;
            case LineStatus::kRefused:
                Refuse(kind, number, result_.column, result_.reason);
                break;
        }
    }

    // Writes the empty line of a refused text and the message that says why, e.g.
    // "line 17, column 3: 'a' is not a digit 0-9".
    void Refuse(const char* kind, std::size_t number, std::size_t column, std::string_view reason) {
        out_.EmptyLine();
        std::string message = std::string(kind) + " " + std::to_string(number);
        if (column > 0)
            message += ", column " + std::to_string(column);
        message += ": ";
        message += reason;
        err_.TextLine(message);
        refused_ = true;
    }

    bool AnyRefused() const { return refused_; }

  private:
    const Options& options_;
    OutputStream& out_;
    OutputStream& err_;
    std::optional<SvgTarget>& svg_;
    LineResult result_;
    bool refused_ = false;
};

std::string TooLong() {
    return "longer than " + std::to_string(kMaxTextBytes) + " bytes, the longest line taken";
}

int UsageError(const std::string& message) {
    std::string text = "itfcode: " + message + "\nTry 'itfcode --help'.\n";
    if (platform::IsConsole(stderr)) {
        platform::WriteToConsole(stderr, text);
    } else {
        std::fputs(text.c_str(), stderr);
    }
    return kExitUsage;
}

}  // namespace

int Run(std::span<const std::string> args) {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.error.empty())
        return UsageError(parsed.error);
    const Options& options = parsed.options;

    const bool interactive =
        options.codes.empty() && !options.inputPath && platform::IsInteractive(stdin);
    if (options.help || options.version) {
        OutputStream out(stdout, Encoding::kUtf8, false);
        if (options.help) {
            std::string_view usage = kUsageText;
            usage.remove_suffix(1);  // TextLine adds the last line end
            out.TextLine(usage);
        } else {
            out.TextLine(std::string("itfcode ") + kVersion);
        }
        return out.Flush() ? kExitAllEncoded : kExitUsage;
    }

    std::optional<SvgTarget> svg;
    if (options.svgPath) {
        const std::string& path = *options.svgPath;
        const bool folder =
            platform::IsDirectory(path) || path.back() == '/' || path.back() == '\\';
        if (folder && !platform::MakeDirectory(path)) {
            return UsageError("cannot create the folder " + Quoted(path));
        }
        itf::SymbolStyle style;
        style.moduleMm = options.moduleMm;
        style.bearer = options.bearer;
        style.text = options.text;
        svg.emplace(path, folder, style);
    }

    File inputFile;
    if (options.inputPath) {
        inputFile.reset(platform::OpenFile(*options.inputPath, false));
        if (!inputFile)
            return UsageError("cannot read " + Quoted(*options.inputPath));
    }

    OutputStream out(stdout, options.encoding, interactive);
    OutputStream err(stderr, Encoding::kUtf8, interactive);
    Encoder encoder(options, out, err, svg);

    bool readFailed = false;
    if (!options.codes.empty()) {
        for (std::size_t i = 0; i < options.codes.size(); ++i) {
            const std::string& code = options.codes[i];
            if (code.size() > kMaxTextBytes) {
                encoder.Refuse("argument", i + 1, 0, TooLong());
            } else {
                encoder.Text("argument", i + 1, code);
            }
        }
    } else {
        std::FILE* input = inputFile ? inputFile.get() : stdin;
        // A person at a terminal gets each answer at once: read what is there, not a full block.
        const std::size_t block = interactive ? 1 : std::size_t{128} << 10;
        LineReader reader(
            [input](char* buffer, std::size_t size) -> std::ptrdiff_t {
                const std::size_t n = std::fread(buffer, 1, size, input);
                if (n == 0 && std::ferror(input))
                    return -1;
                return static_cast<std::ptrdiff_t>(n);
            },
            kMaxTextBytes, block);
        Line line;
        while (reader.Next(line)) {
            if (line.tooLong) {
                encoder.Refuse("line", line.number, 0, TooLong());
            } else {
                encoder.Text("line", line.number, line.text);
            }
        }
        readFailed = reader.ReadFailed();
    }

    const bool written = out.Flush();
    if (readFailed)
        err.TextLine("itfcode: the input could not be read to its end");
    if (!written)
        err.TextLine("itfcode: the output could not be written");
    err.Flush();
    if (readFailed || !written)
        return kExitUsage;
    return encoder.AnyRefused() ? kExitSomeRefused : kExitAllEncoded;
}

}  // namespace itfcode
