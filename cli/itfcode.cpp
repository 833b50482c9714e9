#include "itfcode.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "code_line.h"
#include "image_target.h"
#include "line_reader.h"
#include "options.h"
#include "output_stream.h"
#include "platform.h"
#include "png_image.h"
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

class Encoder {
  public:
    Encoder(const Options& options, OutputStream& out, OutputStream& err,
            std::vector<ImageTarget>& images)
        : options_(options),
          rules_{.mode = options.mode, .indicator = options.indicator},
          roomFactor_(options.withDigits ? 3 : 1),
          out_(out),
          err_(err),
          images_(images) {}

    // Encodes text `number` and writes its line; `kind` is "line" or "argument". One call of
    // EncodeLine, so that it is inlined here for every mode.
    void Text(const char* kind, std::size_t number, std::string_view text) {
        char* room = out_.LineRoom(CodeRoom(text.size()) * roomFactor_);
        EncodeLine(text, rules_, out_.Charset(), room, result_);
        switch (result_.status) {
            case LineStatus::kBlank:
                out_.EndLine(0);
                break;
            case LineStatus::kEncoded:
                out_.EndLine(roomFactor_ != 1 ? PutDigits(room) : result_.code.size());
                Draw(kind, number);
                break;
            case LineStatus::kRefused:
                Refuse(kind, number, result_.column, result_.reason);
                break;
        }
    }

    // Moves the code string at `room` up and writes "digits<TAB>" in front of it; returns the
    // length of the line. The digits (a GTIN-14, or the text and a check digit) and the tab take
    // at most twice the code string's room, two bytes a character.
    [[gnu::noinline]] std::size_t PutDigits(char* room) {
        const itf::CodeCharset& charset = out_.Charset();
        const std::size_t prefix = (result_.DigitCount() + 1) * charset['0'].length;
        std::memmove(room + prefix, result_.code.data(), result_.code.size());
        char* at = room;
        const auto put = [&](char c) {
            const itf::CodeCharacter& character = charset[static_cast<unsigned char>(c)];
            for (unsigned k = 0; k < character.length; ++k) *at++ = character.bytes[k];
        };
        for (const char digit : result_.Digits()) put(digit);
        put('\t');
        return prefix + result_.code.size();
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
    // An image that is not made costs the text line nothing.
    void Draw(const char* kind, std::size_t number) {
        for (ImageTarget& target : images_) {
            const ImageTarget::Drawn drawn = target.Draw(number, result_.Digits());
            if (drawn.ok)
                continue;
            if (!drawn.message.empty()) {
                err_.TextLine(std::string(kind) + " " + std::to_string(number) + ": " +
                              drawn.message);
            }
            refused_ = true;
        }
    }

    const Options& options_;
    LineRules rules_;
    // The room of a line in code strings' rooms: three with the digits in front (see PutDigits).
    std::size_t roomFactor_;
    OutputStream& out_;
    OutputStream& err_;
    std::vector<ImageTarget>& images_;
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

    std::vector<ImageTarget> images;
    if (options.svgPath) {
        images.emplace_back("--svg", *options.svgPath, "svg",
                            [style = parsed.images.svg](std::string_view digits, std::string&) {
                                return SvgImage(digits, style);
                            });
    }
    if (options.pngPath && parsed.images.png) {
        images.emplace_back(
            "--png", *options.pngPath, "png",
            [png = *parsed.images.png](std::string_view digits, std::string& whyNot) {
                return PngImage(digits, png, whyNot);
            });
    }
    for (ImageTarget& target : images) {
        if (auto error = target.Prepare())
            return UsageError(*error);
    }

    File inputFile;
    if (options.inputPath) {
        inputFile.reset(platform::OpenFile(*options.inputPath, false));
        if (!inputFile)
            return UsageError("cannot read " + Quoted(*options.inputPath));
    }

    OutputStream out(stdout, options.encoding, interactive);
    OutputStream err(stderr, Encoding::kUtf8, interactive);
    for (const std::string& note : parsed.images.notes) err.TextLine("itfcode: " + note);
    Encoder encoder(options, out, err, images);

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
