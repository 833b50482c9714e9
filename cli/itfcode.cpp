#include "itfcode.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

#include "code_line.h"
#include "line_reader.h"
#include "options.h"
#include "output_stream.h"
#include "platform.h"
#include "png_writer.h"
#include "raster.h"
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

// Where the images of one kind go: one file for a single code, or numbered files in a folder.
class ImageTarget {
  public:
    // `option` is --svg or --png, `extension` the numbered files' (".svg").
    ImageTarget(std::string path, bool folder, const char* option, const char* extension)
        : path_(std::move(path)), folder_(folder), option_(option), extension_(extension) {}

    // Writes the image of text number `number`; returns a reason when it cannot.
    std::optional<std::string> Write(std::size_t number, std::string_view image) {
        std::string file = path_;
        if (folder_) {
            char name[32];
            std::snprintf(name, sizeof name, "%06zu%s", number, extension_);
            if (file.back() != '/' && file.back() != '\\')
                file += '/';
            file += name;
        } else if (drawn_) {
            return std::string(option_) + " FILE draws one code: give a folder for several";
        }
        const File out(platform::OpenFile(file, true));
        const bool ok = out &&
                        std::fwrite(image.data(), 1, image.size(), out.get()) == image.size() &&
                        std::fflush(out.get()) == 0;
        if (!ok)
            return "cannot write the image " + Quoted(file);
        drawn_ = true;
        return std::nullopt;
    }

  private:
    std::string path_;
    bool folder_;
    const char* option_;
    const char* extension_;
    bool drawn_ = false;
};

// The images of each code encoded: SVG, PNG or both.
class Images {
  public:
    explicit Images(const ImageSettings& settings) : settings_(settings) {}

    // Opens the target of --svg or --png at `path`; returns false when its folder cannot be made.
    bool Open(std::optional<ImageTarget>& target, const std::string& path, const char* option,
              const char* extension) {
        const bool folder =
            platform::IsDirectory(path) || path.back() == '/' || path.back() == '\\';
        if (folder && !platform::MakeDirectory(path))
            return false;
        target.emplace(path, folder, option, extension);
        return true;
    }
    std::optional<ImageTarget>& Svg() { return svg_; }
    std::optional<ImageTarget>& Png() { return png_; }

    // Draws `digits` into every target; returns a reason when an image cannot be made.
    std::optional<std::string> Draw(std::size_t number, std::string_view digits) {
        if (svg_) {
            if (auto reason = svg_->Write(number, SvgImage(digits, settings_.svg)))
                return reason;
        }
        if (png_ && settings_.png) {
            const PngSettings& png = *settings_.png;
            const itf::SymbolLayout layout = itf::LayOutSymbol(digits, png.style);
            const double width = layout.width * png.dotsPerModule;
            const double height = layout.height * png.dotsPerModule;
            if (width * height > kMaxPngPixels) {
                return "the PNG would be " + std::to_string(std::lround(width)) + " x " +
                       std::to_string(std::lround(height)) +
                       " pixels, too many: lower --dpi or --x-mm";
            }
            const itf::Raster raster =
                itf::DrawRaster(layout, png.dotsPerModule, png.barReductionDots);
            if (auto reason = png_->Write(number, itf::PngImage(raster, png.depth, png.dpi)))
                return reason;
        }
        return std::nullopt;
    }
    bool Any() const { return svg_ || png_; }

  private:
    // About 134 million pixels, 128 MB while it is drawn.
    static constexpr double kMaxPngPixels = 1 << 27;

    const ImageSettings& settings_;
    std::optional<ImageTarget> svg_;
    std::optional<ImageTarget> png_;
};

class Encoder {
  public:
    Encoder(const Options& options, OutputStream& out, OutputStream& err, Images& images)
        : options_(options),
          rules_{.mode = options.mode, .indicator = options.indicator},
          out_(out),
          err_(err),
          images_(images) {}

    // Encodes text `number` and writes its line; `kind` is "line" or "argument".
    void Text(const char* kind, std::size_t number, std::string_view text) {
        if (options_.withDigits) {
            TextWithDigits(kind, number, text);
            return;
        }
        char* room = out_.LineRoom(CodeRoom(text.size()));
        EncodeLine(text, rules_, out_.Charset(), room, result_);
        switch (result_.status) {
            case LineStatus::kBlank:
                out_.EndLine(0);
                break;
            case LineStatus::kEncoded:
                if (Drawn(kind, number))
                    out_.EndLine(result_.code.size());
                break;
            case LineStatus::kRefused:
                Refuse(kind, number, result_.column, result_.reason);
                break;
        }
    }

    // The same with the line "digits<TAB>code". The code string is written after room for the
    // most digits the text can give, then moved up behind the digits once their count is known.
    void TextWithDigits(const char* kind, std::size_t number, std::string_view text) {
        const itf::CodeCharset& charset = out_.Charset();
        const std::size_t width = charset['0'].length;  // bytes of a digit or a tab
        const std::size_t prefixRoom = (std::max(text.size() + 1, kGtin14Digits) + 1) * width;
        char* room = out_.LineRoom(prefixRoom + CodeRoom(text.size()));
        EncodeLine(text, rules_, charset, room + prefixRoom, result_);
        switch (result_.status) {
            case LineStatus::kBlank:
                out_.EndLine(0);
                break;
            case LineStatus::kEncoded: {
                if (!Drawn(kind, number))
                    return;
                const std::size_t prefix = (result_.DigitCount() + 1) * width;
                std::memmove(room + prefix, result_.code.data(), result_.code.size());
                char* at = room;
                const auto put = [&](char c) {
                    const itf::CodeCharacter& character = charset[static_cast<unsigned char>(c)];
                    for (unsigned k = 0; k < character.length; ++k) *at++ = character.bytes[k];
                };
                for (const char digit : result_.Digits()) put(digit);
                put('\t');
                out_.EndLine(prefix + result_.code.size());
                break;
            }
            case LineStatus::kRefused:
                Refuse(kind, number, result_.column, result_.reason);
                break;
        }
    }

    // Draws the image of an encoded text, if asked; false when it could not and the text is
    // refused for it.
    bool Drawn(const char* kind, std::size_t number) {
        if (images_.Any()) {
            if (auto reason = images_.Draw(number, result_.Digits())) {
                Refuse(kind, number, 0, *reason);
                return false;
            }
        }
        return true;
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
    LineRules rules_;
    OutputStream& out_;
    OutputStream& err_;
    Images& images_;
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

    Images images(parsed.images);
    if (options.svgPath && !images.Open(images.Svg(), *options.svgPath, "--svg", ".svg"))
        return UsageError("cannot create the folder " + Quoted(*options.svgPath));
    if (options.pngPath && !images.Open(images.Png(), *options.pngPath, "--png", ".png"))
        return UsageError("cannot create the folder " + Quoted(*options.pngPath));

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
