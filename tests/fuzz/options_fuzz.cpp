// Coverage-guided fuzzing of itfcode's option parser. The input, split at NUL bytes, is the
// argument list. Whatever the arguments, the parser gives either a message or options that hold
// together.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "itf14_gs1.h"
#include "options.h"

namespace {

// Aborting is what makes the fuzzer count a broken rule as a crash and keep the input that caused
// it. Since the function does not return, the checks below can rely on those before them having
// held.
[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "options_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The list starts with one empty argument and each NUL opens another, so no input gives one
    // empty argument, "a", NUL, "b" gives two, and a NUL at the end leaves an empty last one.
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    const itfcode::ParsedCommandLine parsed = itfcode::ParseCommandLine(args);
    const itfcode::Options& o = parsed.options;
    // A refusal is held only to being one line; the options beside it are not looked at.
    if (!parsed.error.empty()) {
        if (parsed.error.find('\n') != std::string::npos)
            Fail("a message of several lines");
        return 0;
    }
    // Help or version ends the checks here, so the rules below do not apply to options that come
    // with either.
    if (o.help || o.version)
        return 0;
    if (o.codes.size() > args.size())
        Fail("more codes than arguments");
    if (o.inputPath && !o.codes.empty())
        Fail("--input and codes both taken");
    if (!o.svgPath && !o.pngPath && !o.zplPath && !o.pdfPath && (o.bearer || o.text))
        Fail("an image style without an image");
    if (!o.labelText.empty() && (!o.csv || !o.pdfPath))
        Fail("--label-text without --csv and --pdf");
    if (o.labelText.size() > itf::kMaxTextLines)
        Fail("more text lines than a label holds");
    if (!o.csv && (o.header || o.columnNumber != 0 || !o.columnName.empty() || o.delimiter != '\0'))
        Fail("a CSV option without --csv");
    // Column number 0 means none was given. Number 3 without a name compares false with true and
    // passes; both given (false, false) or neither (true, true) fail.
    if (o.csv && (o.columnNumber == 0) == o.columnName.empty())
        Fail("--csv without exactly one column");
    if (o.csv && !o.columnName.empty() && !o.header)
        Fail("a column name without a header");
    if (o.outputPath && o.outputPath->empty())
        Fail("an empty --output path taken");
    if (o.indicator && (o.mode != itfcode::Mode::kGtin || *o.indicator < 0 ||
                        *o.indicator > itfcode::kMaxIndicator)) {
        Fail("an indicator taken without --gtin or outside 0-8");
    }
    if (o.svgPath && o.svgPath->empty())
        Fail("an empty --svg path taken");
    // Written as a negated range so that NaN, for which both comparisons are false, fails too.
    if (!(o.moduleMm >= itfcode::kMinModuleMm && o.moduleMm <= itfcode::kMaxModuleMm)) {
        Fail("a module size out of range taken");
    }
    if (!o.svgPath && !o.pngPath && !o.zplPath && (o.barHeightMm || o.bearerMm || o.barReductionMm))
        Fail("an image size without an image");
    if (o.svgPath || o.pngPath || o.zplPath) {
        // Options taken give styles that draw, and the ITF-14 ones GS1's sizes unless lifted.
        const itfcode::ImageSettings& images = parsed.images;
        const bool gs1 = itfcode::IsGs1Mode(o.mode) && !o.noGs1Limits;
        const auto meetsGs1 = [](const itf::SymbolStyle& style) {
            // The small tolerances absorb floating-point rounding, as the height in millimetres is
            // a product of two doubles and may land just under the limit.
            return style.moduleMm >= itf::kGs1Itf14MinModuleMm - 1e-9 &&
                   style.barHeightModules * style.moduleMm >= itf::kGs1Itf14MinBarHeightMm - 1e-6;
        };
        // "12" is one digit pair, the shortest content Interleaved 2 of 5 can carry, so an empty
        // layout points to the style and not to the digits.
        if (o.svgPath && itf::LayOutSymbol("12", images.svg).empty())
            Fail("an SVG style that draws nothing");
        if (gs1 && !meetsGs1(images.svg))
            Fail("an ITF-14 SVG under GS1's sizes");
        // The ZPL label is drawn in the printer's dots as the PNG is: it has the PNG's settings.
        if ((o.pngPath || o.zplPath) != images.png.has_value())
            Fail("dot settings without --png or --zpl, or none with them");
        if (o.zplPath.has_value() != images.zpl.has_value())
            Fail("ZPL settings without --zpl, or none with it");
        // Reading images.png here relies on the two checks above: ZPL settings imply a ZPL path,
        // which implies dot settings.
        if (images.zpl && (images.zpl->dotsPerModule != images.png->dotsPerModule ||
                           images.zpl->barReductionDots != images.png->barReductionDots)) {
            Fail("a ZPL label in other dots than the PNG's");
        }
        if (images.png) {
            const itfcode::PngSettings& png = *images.png;
            // With 3 dots per module the reduction may be 0 to 2, which leaves a narrow bar at
            // least one dot.
            if (png.dotsPerModule < 1 || png.barReductionDots < 0 ||
                png.barReductionDots >= png.dotsPerModule) {
                Fail("a PNG module under one dot, or a narrow bar reduced to nothing");
            }
            if (itf::LayOutSymbol("12", png.style).empty())
                Fail("a PNG style that draws nothing");
            if (gs1 && !meetsGs1(png.style))
                Fail("an ITF-14 PNG under GS1's sizes");
        }
    }
    // Every code is an argument as given, and options are only taken before "--".
    bool afterDashes = false;
    // The codes must be a subsequence of the arguments, so taking the earliest match for each is
    // enough. Arguments that match no code are passed over, and the first "--" is skipped as the
    // separator: "12", "--", "--" can yield the codes "12" and "--".
    std::size_t next = 0;
    for (std::size_t i = 0; i < args.size() && next < o.codes.size(); ++i) {
        if (!afterDashes && args[i] == "--") {
            afterDashes = true;
            continue;
        }
        if (args[i] == o.codes[next])
            ++next;
    }
    if (next != o.codes.size())
        Fail("a code that is not one of the arguments, in order");
    return 0;
}
