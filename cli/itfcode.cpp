#include "itfcode.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "code_writer.h"
#include "csv_rows.h"
#include "file_spot.h"
#include "image_target.h"
#include "input_decoder.h"
#include "input_file.h"
#include "label_sheet_pdf.h"
#include "line_reader.h"
#include "options.h"
#include "output_stream.h"
#include "platform.h"
#include "png_image.h"
#include "svg_image.h"
#include "version.h"
#include "zpl.h"

namespace itfcode {
namespace {

#define ITFCODE_STRINGIFY2(x) #x
#define ITFCODE_STRINGIFY(x) ITFCODE_STRINGIFY2(x)
constexpr const char kVersion[] = ITFCODE_STRINGIFY(CODBAR_VERSION_MAJOR) "." ITFCODE_STRINGIFY(
    CODBAR_VERSION_MINOR) "." ITFCODE_STRINGIFY(CODBAR_VERSION_PATCH);

int UsageError(const std::string& message) {
    std::string text = "itfcode: " + message + "\nTry 'itfcode --help'.\n";
    if (platform::IsConsole(stderr)) {
        platform::WriteToConsole(stderr, text);
    } else {
        std::fputs(text.c_str(), stderr);
    }
    return kExitUsage;
}

// Writes the help or the version; a failed write is said with its reason.
int PrintAndStop(const Options& options) {
    OutputStream out(stdout, Encoding::kUtf8, false);
    if (options.help) {
        std::string_view usage = kUsageText;
        usage.remove_suffix(1);  // TextLine adds the last line end
        out.TextLine(usage);
    } else {
        out.TextLine(std::string("itfcode ") + kVersion);
    }
    if (out.Flush())
        return kExitAllEncoded;
    OutputStream err(stderr, Encoding::kUtf8, false);
    err.TextLine("itfcode: standard output: " + out.Error());
    return kExitUsage;
}

// The text output, the one-file image targets and the input, each named for a message.
struct NamedSpot {
    std::string name;    // "-o 'out.txt'", "--svg 'a.svg'", or the input's name
    std::string option;  // "--svg" for an image file
    FileSpot spot;
};

// Two outputs on one file would leave only one of them, or a mix; an output over the input
// loses the input. Found by the files' identity, so that another spelling of a name, or a
// second link to a file, is found too.
std::optional<std::string> RefuseSharedFiles(const std::optional<NamedSpot>& input,
                                             const std::vector<NamedSpot>& outputs) {
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (input && SameSpot(input->spot, outputs[i].spot)) {
            return input->name + ": input file is " +
                   (outputs[i].option.empty() ? std::string("output file")
                                              : "the image file of " + outputs[i].option);
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (SameSpot(outputs[j].spot, outputs[i].spot)) {
                return outputs[i].name + " is the same file as " + outputs[j].name +
                       ": give each output a file of its own";
            }
        }
    }
    return std::nullopt;
}

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

}  // namespace

int Run(std::span<const std::string> args) {
    const ParsedCommandLine parsed = ParseCommandLine(args);
    if (!parsed.error.empty())
        return UsageError(parsed.error);
    const Options& options = parsed.options;
    if (options.help || options.version)
        return PrintAndStop(options);

    // Everything that can be found wrong is found before a line is read or a byte written.
    InputFile input;
    const bool readsInput = options.codes.empty();
    if (readsInput) {
        if (auto error = input.Open(options.inputPath.value_or(std::string(kStandardStream))))
            return UsageError(*error);
    }
    const bool toStandardOutput = !options.outputPath || *options.outputPath == kStandardStream;
    const std::string outputName = toStandardOutput ? "standard output" : *options.outputPath;
    // NUL is Windows' own name for discarding output, as >NUL: it is taken as it is. Every other
    // device name would hang on a port or write to the screen.
    if (!toStandardOutput && platform::NamesDevice(*options.outputPath) &&
        !platform::SameName(*options.outputPath, "NUL")) {
        return UsageError("-o " + Quoted(*options.outputPath) +
                          " names a device, not a file (CON, PRN, AUX, COM1-9 and LPT1-9 are "
                          "devices on Windows, with any extension): name another");
    }
    std::vector<ImageTarget> images;
    const auto labelText = std::make_shared<LabelTextRow>();
    // Every lock goes before any folder made for the images is removed, for a folder that two
    // targets share.
    struct LocksReleased {
        std::vector<ImageTarget>& images;
        ~LocksReleased() {
            for (ImageTarget& target : images) target.ReleaseLock();
        }
    } locksReleased{images};
    if (options.svgPath) {
        images.emplace_back(
            "--svg", *options.svgPath, "svg", options.imageNames,
            [style = parsed.images.svg](std::string_view digits, itf::ByteSink& out, std::string&) {
                return WriteSvgImage(digits, style, out);
            });
    }
    if (options.pngPath && parsed.images.png) {
        images.emplace_back("--png", *options.pngPath, "png", options.imageNames,
                            [png = std::make_shared<PngImages>(*parsed.images.png)](
                                std::string_view digits, itf::ByteSink& out, std::string& whyNot) {
                                const std::string& image = png->Draw(digits, whyNot);
                                return !image.empty() && out.Write(image);
                            });
    }
    if (options.zplPath && parsed.images.zpl) {
        images.emplace_back(
            "--zpl", *options.zplPath, "zpl", options.imageNames,
            [writer = std::make_shared<itf::ZplWriter>(*parsed.images.zpl),
             label = std::make_shared<std::string>()](std::string_view digits, itf::ByteSink& out,
                                                      std::string& whyNot) {
                label->clear();  // its room kept from one label to the next
                return writer->Label(digits, *label, whyNot) && out.Write(*label);
            },
            /*fileHoldsAll=*/true);
    }
    if (options.pdfPath && parsed.labels) {
        // The one PDF holds every label: a folder of PDFs would split the sheets.
        const std::string& path = *options.pdfPath;
        if (path.ends_with('/') || path.ends_with('\\') || platform::IsDirectory(path)) {
            return UsageError("--pdf " + Quoted(path) +
                              " is a folder: name the PDF file, which holds every label");
        }
        auto pdf = std::make_shared<itf::LabelSheetPdf>(*parsed.labels);
        images.emplace_back(
            "--pdf", path, "pdf", options.imageNames,
            [pdf, row = labelText](std::string_view digits, itf::ByteSink& out,
                                   std::string& whyNot) {
                std::string bytes;
                const bool added = pdf->Add(digits, row->lines, bytes);
                row->cut = pdf->Cut();
                if (!added) {
                    whyNot = "no ITF-14 label can be drawn of these digits";
                    return false;
                }
                return bytes.empty() || out.Write(bytes);
            },
            /*fileHoldsAll=*/true);
        images.back().SetClosing([pdf] { return pdf->Finish(); });
    }
    for (ImageTarget& target : images) {
        if (auto error = target.Prepare())
            return UsageError(*error);
    }
    {
        std::optional<NamedSpot> in;
        if (readsInput)
            in = NamedSpot{input.Name(), {}, SpotOf(input.Stream())};
        std::vector<NamedSpot> outputs;
        // Reading one's own output never ends; writing over one's input loses it.
        outputs.push_back({toStandardOutput ? "standard output" : "-o " + Quoted(outputName),
                           {},
                           toStandardOutput ? SpotOf(stdout) : SpotOf(*options.outputPath)});
        for (const ImageTarget& target : images) {
            if (!target.IsFolder())
                outputs.push_back({target.Option() + " " + Quoted(target.Path()), target.Option(),
                                   SpotOf(target.Path())});
        }
        if (auto error = RefuseSharedFiles(in, outputs))
            return UsageError(*error);
        // A file named as an image of a folder target, or as its lock, would be replaced by that
        // image, or removed with the lock at the end.
        std::vector<std::pair<std::string, std::string>> files;  // path, name in messages
        if (!toStandardOutput)
            files.emplace_back(*options.outputPath, "-o " + Quoted(outputName));
        for (const ImageTarget& target : images) {
            if (!target.IsFolder())
                files.emplace_back(target.Path(), target.Option() + " " + Quoted(target.Path()));
        }
        for (const auto& [path, name] : files) {
            for (const ImageTarget& folder : images) {
                if (folder.MakesName(path)) {
                    return UsageError(name + " is a name of a file that " + folder.Option() + " " +
                                      Quoted(folder.Path()) +
                                      " makes (an image or its lock): give each output a "
                                      "file of its own");
                }
            }
        }
    }
    File outputFile;
    if (!toStandardOutput) {
        errno = 0;
        outputFile.reset(platform::OpenFile(*options.outputPath, true));
        if (!outputFile) {
            return UsageError("cannot write " + Quoted(*options.outputPath) + ": " +
                              platform::LastErrorText());
        }
    }

    const bool interactive =
        readsInput && input.IsStandardInput() && platform::IsInteractive(stdin);
    OutputStream out(outputFile ? outputFile.get() : stdout, options.encoding, interactive);
    OutputStream err(stderr, Encoding::kUtf8, interactive);
    for (const std::string& note : parsed.images.notes) err.TextLine("itfcode: " + note);
    CodeWriter writer(options, out, err, images);
    if (options.pdfPath)
        writer.SetLabelText(labelText.get());

    bool readFailed = false;
    std::optional<std::string> stop;
    if (!readsInput) {
        for (std::size_t i = 0; i < options.codes.size(); ++i) {
            const std::string& code = options.codes[i];
            if (code.size() > kMaxTextBytes) {
                writer.Refuse({nullptr, i + 1, 0}, TooLongReason());
            } else {
                writer.Text(nullptr, i + 1, code);
            }
            if (writer.Stopped())
                break;
        }
    } else {
        // A person at a terminal gets each answer at once: read what is there, not a full block.
        // A CSV's first block is read whole (unless typed), so that the rows are written in the
        // input's encoding whenever it shows there; lines of codes are written as they come.
        InputDecoder decoder(
            [&input](char* buffer, std::size_t size) { return input.Read(buffer, size); },
            options.inputEncoding, options.csv && !interactive);
        const std::size_t block = interactive ? 1 : std::size_t{128} << 10;
        LineReader reader(
            [&decoder](char* buffer, std::size_t size) { return decoder.Read(buffer, size); },
            kMaxTextBytes, block);
        decoder.CountLinesWith([&reader] { return reader.LinesHandedOut(); });
        const std::string& source = input.Name();
        if (options.csv) {
            stop = EncodeCsvRows(options, reader, source, out, writer, [&decoder] {
                switch (decoder.Kind()) {
                    case InputDecoder::Found::kUtf16:
                        return Encoding::kUtf16Le;
                    case InputDecoder::Found::kCp1252:
                        return Encoding::kCp1252;
                    case InputDecoder::Found::kAscii:
                    case InputDecoder::Found::kUtf8:
                        break;
                }
                return Encoding::kUtf8;
            });
        } else {
            writer.Lines(reader, source);
        }
        readFailed = reader.ReadFailed();
        if (const std::size_t line = decoder.Cp1252Line(); line != 0 && !stop) {
            // Found after the CSV's output was begun in UTF-8, which it stays.
            const bool late = options.csv && out.Written() != Encoding::kCp1252;
            writer.Note(source + ":" + std::to_string(line) +
                        ": not UTF-8: the whole input is read as Windows-1252 (cp1252)" +
                        (late && !options.encodingGiven
                             ? ", but the output was begun in UTF-8 before this line and stays so"
                               " (with --input-encoding cp1252 it is cp1252)"
                             : "") +
                        "; give --input-encoding if it is another");
        }
    }

    if (stop) {
        err.TextLine("itfcode: " + *stop);
        return kExitUsage;
    }
    writer.NoteLikelyGtin13s();
    bool imagesWritten = true;
    for (ImageTarget& target : images) {
        if (auto error = target.Finish()) {
            if (!error->empty())
                err.TextLine("itfcode: " + *error);
            imagesWritten = false;
        }
    }
    // A full disk stopped the run, as said at its line: what was written is kept.
    const bool stopped = writer.Stopped();
    const bool written = out.Flush() && (!outputFile || std::fflush(outputFile.get()) == 0);
    if (readFailed)
        err.TextLine("itfcode: " + input.Name() + ": " + input.Error());
    if (!written)
        err.TextLine("itfcode: " + outputName + ": " + out.Error());
    err.Flush();
    if (readFailed || !written || stopped || !imagesWritten)
        return kExitUsage;
    return writer.AnyRefused() ? kExitSomeRefused : kExitAllEncoded;
}

}  // namespace itfcode
