// itfcode check: GS1's rules for an ITF-14 held against a font at a size on a printer, or
// against an image (PNG, or SVG and PDF drawn by a rasteriser).
#include <cmath>

#include "design_check.h"
#include "itfcode.h"
#include "options.h"
#include "verify_commands.h"
#include "verify_io.h"

namespace itfcode {
namespace {

using namespace itf::verify;
using verify_io::Fixed;
using verify_io::JsonString;

constexpr const char kCheckUsage[] =
    "Usage: itfcode check [--plate] [--json] [--dpi N] FILE\n"
    "       itfcode check --font FAMILY --size PT --dpi N [--plate] [--json]\n"
    "Checks an ITF-14 against GS1's rules before it is printed: an image (PNG at the printer's\n"
    "resolution, from its pHYs chunk or --dpi; SVG or PDF drawn at --dpi where librsvg or\n"
    "poppler is installed), or a Barlab ITF font at a size on a printer of N dpi.\n"
    "  --plate   printed with plates straight onto corrugated board (bearer 4.83 mm)\n"
    "  --json    the results as JSON\n"
    "Exit status: 0 every rule passes, 1 a rule fails or no symbol is found, 2 usage or an\n"
    "unreadable file.";

// The caller's extra is spliced in after the rules array and before the closing brace, so it must
// be empty or hold whole members that start with a comma, such as ,"dpiFrom":"--dpi".
std::string Json(const DesignReport& report, const DesignFigures& f, const std::string& input,
                 const std::string& extra) {
    std::string json =
        "{\"input\":" + JsonString(input) + ",\"dpi\":" + std::to_string(f.dpi) +
        ",\"pass\":" + (report.pass ? "true" : "false") + ",\"figures\":{" +
        "\"moduleMm\":" + Fixed(f.moduleMm, 4) + ",\"dotsPerModule\":" + Fixed(f.dotsPerModule, 3) +
        ",\"ratio\":" + Fixed(f.ratio, 3) +
        ",\"quietLeftModules\":" + Fixed(f.quietLeftModules, 2) +
        ",\"quietRightModules\":" + Fixed(f.quietRightModules, 2) +
        ",\"barHeightMm\":" + Fixed(f.barHeightMm, 3) + ",\"bearer\":\"" +
        (f.bearer == DesignFigures::Bearer::kNone   ? "none"
         : f.bearer == DesignFigures::Bearer::kBars ? "bars"
                                                    : "frame") +
        "\",\"bearerMm\":" + Fixed(f.bearerMm, 3) + ",\"text\":" + (f.text ? "true" : "false");
    // Without digits the key is left out rather than written as an empty string, so a reader of
    // the JSON must test for its presence.
    if (f.hasDigits)
        json += ",\"digits\":" + JsonString(f.digits);
    json += "},\"rules\":[";
    for (std::size_t i = 0; i < report.lines.size(); ++i) {
        const RuleLine& l = report.lines[i];
        // The comma goes before each object but the first, so a report with no lines still gives a
        // valid empty array.
        json += std::string(i ? "," : "") + "{\"rule\":" + JsonString(l.rule) +
                ",\"pass\":" + (l.pass ? "true" : "false") +
                ",\"measured\":" + JsonString(l.measured) + ",\"gs1\":" + JsonString(l.figure) +
                "}";
    }
    return json + "]" + extra + "}";
}

// The text returned has no line end after the verdict. The advice functions rely on this: each
// piece they append starts with its own line break.
std::string Text(const DesignReport& report, const std::string& heading) {
    std::string text = heading + "\n";
    for (const RuleLine& l : report.lines) {
        std::string rule = l.rule + ":";
        // Pads the name and its colon to 13 columns so that the measured values line up: "module:"
        // gets six spaces and "check-digit:" gets one. The max keeps resize from cutting a longer
        // name short.
        rule.resize(std::max<std::size_t>(rule.size(), 13), ' ');
        text += std::string(l.pass ? "PASS  " : "FAIL  ") + rule + l.measured +
                "  [GS1: " + l.figure + "]\n";
    }
    std::size_t failed = 0;
    for (const RuleLine& l : report.lines) failed += !l.pass;
    text += failed == 0 ? "every rule passes"
                        : std::to_string(failed) + (failed == 1 ? " rule fails" : " rules fail");
    return text;
}

// Whether a rule that a size can mend fails (the module, its dots, the ratio, the quiet zones,
// the bars' height, the bearer), and the advice for the others.
bool SizeFails(const DesignReport& report) {
    // The test is by exclusion: a failing rule with any name but these three counts as one a size
    // can mend. A new rule that no size helps must be added here, or CheckFont will search for
    // sizes and offer them for it.
    for (const RuleLine& l : report.lines)
        if (!l.pass && l.rule != "text" && l.rule != "digits" && l.rule != "check-digit")
            return true;
    return false;
}

std::string OtherAdvice(const DesignReport& report) {
    std::string advice;
    for (const RuleLine& l : report.lines) {
        if (l.pass)
            continue;
        // These names are the ones SizeFails leaves out, so between them the size advice and this
        // text cover the failures of a font.
        if (l.rule == "text")
            advice +=
                "\nprint the 14 digits in clear under the bars (the Text families and "
                "itfcode --gtin images draw them)";
        if (l.rule == "digits" || l.rule == "check-digit")
            advice +=
                "\nthe symbol does not carry a GTIN-14: itfcode --gtin makes the ITF-14 of "
                "a GTIN and verifies its check digit";
    }
    return advice;
}

// The first line with this name decides. A rule missing from the report counts as not failing, so
// a misspelt name here raises no error and just drops its advice.
bool Fails(const DesignReport& report, std::string_view rule) {
    for (const RuleLine& l : report.lines)
        if (l.rule == rule)
            return !l.pass;
    return false;
}

// What to change in an image, for each rule a size mends.
std::string ImageAdvice(const DesignReport& report, const DesignFigures& f,
                        const NearestModules& nearest, bool plate) {
    const int dpi = f.dpi;
    // Rounds up, since a dot too few would miss the minimum: 4.83 mm at 300 dpi is 57.05 dots and
    // gives 58. The small subtraction keeps floating-point noise from adding a dot to an exact
    // result, as with 31.75 mm at 300 dpi, which is 375.
    const auto dotsOf = [&](double mm) {
        return std::to_string(static_cast<int>(std::ceil(mm * dpi / 25.4 - 1e-9)));
    };
    // The advice is in whole dots, so a measured module of 11.8 dots is taken as 12, and ten
    // modules of quiet zone become 120 dots.
    const int module = static_cast<int>(std::lround(f.dotsPerModule));
    std::string advice;
    // CheckFile fills nearest under this same condition, so the two tests must change together.
    if (Fails(report, "module") || Fails(report, "dots")) {
        advice += "\nnearest modules that pass at " + std::to_string(dpi) + " dpi:";
        for (const auto n : {nearest.under, nearest.over}) {
            // Either neighbour may be missing. A width in dots becomes millimetres through 25.4 /
            // dpi: 12 dots at 300 dpi are 1.016 mm, and the same figure goes into the command the
            // user can copy.
            if (n)
                advice += " " + std::to_string(*n) + " dots (" + Fixed(*n * 25.4 / dpi, 3) +
                          " mm, itfcode --png --dpi " + std::to_string(dpi) + " --x-mm " +
                          Fixed(*n * 25.4 / dpi, 3) + ")";
        }
    }
    if (Fails(report, "ratio"))
        advice += "\nmake the wide elements 2.25 to 3 times as wide as the narrow ones";
    if (Fails(report, "quiet-zones"))
        advice += "\nleave at least 10 modules (" + std::to_string(10 * module) +
                  " dots) of light on each side of the bars";
    if (Fails(report, "bar-height"))
        advice += "\nmake the bars at least " + dotsOf(31.75) + " dots (31.75 mm) tall";
    // With plates the minimum is a fixed thickness in millimetres; otherwise it grows with the
    // module, so a 12-dot module asks for 24 dots.
    if (Fails(report, "bearer"))
        advice += plate ? "\ndraw a bearer at least " + dotsOf(4.83) + " dots (4.83 mm) thick"
                        : "\ndraw a bearer frame or bars at least " + std::to_string(2 * module) +
                              " dots (2 modules) thick";
    return advice;
}

std::string Size(double pt) {
    // Cuts the two decimals to what is needed: 36.50 becomes 36.5 and 36.00 becomes 36. The loop
    // stops at the decimal point, which is why 100.00 keeps the zeros of its whole part.
    std::string s = Fixed(pt, 2);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return s + " pt";
}

int CheckFont(const verify_io::Arguments& a, std::string& error) {
    // Dereferenced without a test: RunCheck comes here only when --font has a value, and any other
    // caller must make sure of the same.
    const std::string family = *a.Value("--font");
    const std::optional<FontDesign> font = FontFamily(family);
    if (!font) {
        std::string names;
        for (const std::string& n : FontFamilyNames()) names += (names.empty() ? "" : ", ") + n;
        return verify_io::UsageError(
            "check", "--font " + Quoted(family) + " is not a Barlab ITF family (" + names + ")");
    }
    const auto size = verify_io::Number(a, "--size", 1, 1000, error);
    const auto dpi = verify_io::Number(a, "--dpi", kMinDpi, kMaxDpi, error);
    // Both numbers are read before the error is looked at, and the error comes before the test for
    // absence. A bad value thus gets its own message, and the next test is left with options that
    // were not given.
    if (!error.empty())
        return verify_io::UsageError("check", error);
    if (!size || !dpi)
        return verify_io::UsageError("check", "--font needs --size PT and --dpi N");
    if (!a.Files().empty())
        return verify_io::UsageError("check", "give --font or a FILE, not both");
    // The resolution is rounded once, to whole dots per inch, and the figures, the search and the
    // messages all use that number, so they agree with each other.
    const int dots = static_cast<int>(std::lround(*dpi));
    const bool plate = a.Has("--plate");
    const DesignFigures figures = FiguresOfFont(*font, *size, dots);
    const DesignReport report = CheckDesign(figures, plate);
    // The search runs only if another size could help. For a failing text or check digit alone,
    // nearest stays empty and no size is offered.
    const NearestSizes nearest =
        SizeFails(report) ? NearestFontSizes(*font, *size, dots, plate) : NearestSizes{};
    const std::string input = font->family + " " + Size(*size);
    if (a.Has("--json")) {
        std::string extra;
        // The key tells two cases apart: it is absent when no size is at fault, and an empty array
        // when the search found no size that passes.
        if (SizeFails(report)) {
            extra = ",\"nearestPassingSizesPt\":[";
            if (nearest.under)
                extra += Fixed(*nearest.under, 2);
            // The comma depends on the smaller size being there, so one size alone, from either
            // side, still makes a valid array.
            if (nearest.over)
                extra += std::string(nearest.under ? "," : "") + Fixed(*nearest.over, 2);
            extra += "]";
        }
        verify_io::Say(stdout, Json(report, figures, input, extra));
    } else {
        std::string text =
            Text(report, "itfcode check: " + input + " at " + std::to_string(dots) + " dpi");
        if (SizeFails(report)) {
            if (nearest.under || nearest.over) {
                text += "\nnearest sizes that pass at " + std::to_string(dots) + " dpi: ";
                if (nearest.under)
                    text += Size(*nearest.under);
                if (nearest.under && nearest.over)
                    text += " and ";
                if (nearest.over)
                    text += Size(*nearest.over);
            } else {
                text += "\nno size of " + font->family + " passes at " + std::to_string(dots) +
                        " dpi: choose an ITF-14 family with the text";
            }
        }
        // Added whatever the sizes gave, since a font can fail on its size and on its missing text
        // at once.
        text += OtherAdvice(report);
        verify_io::Say(stdout, text);
    }
    return report.pass ? kExitAllEncoded : kExitSomeRefused;
}

int CheckFile(const verify_io::Arguments& a, std::string& error) {
    // Reached only without --font, so having no file means that neither kind of input was given,
    // and the message names both.
    if (a.Files().size() != 1)
        return verify_io::UsageError("check",
                                     a.Files().empty() ? "give a FILE or --font" : "give one FILE");
    const std::string& path = a.Files().front();
    const auto dpiOption = verify_io::Number(a, "--dpi", kMinDpi, kMaxDpi, error);
    if (!error.empty())
        return verify_io::UsageError("check", error);
    // Refused rather than ignored, so that nobody believes an image was checked at that size.
    if (a.Value("--size"))
        return verify_io::UsageError("check", "--size goes with --font");
    // Here 0 stands for no --dpi given.
    const auto image = verify_io::LoadImage(path, dpiOption.value_or(0), error);
    if (!image) {
        verify_io::Say(stderr, "itfcode check: " + error);
        return kExitUsage;
    }
    // --dpi wins over the resolution in the file. Without either, dots cannot be turned into
    // millimetres, so the check stops before it looks for a symbol.
    const double dpi = dpiOption ? *dpiOption : image->dpi;
    if (dpi <= 0) {
        return verify_io::UsageError(
            "check", Quoted(path) + " does not say its resolution (no pHYs chunk): give --dpi");
    }
    const FoundSymbol symbol = FindSymbol(*image);
    const std::string from = dpiOption ? "--dpi" : "the file";
    // An image without a symbol is a failed check, not a usage error: the answer goes to stdout
    // with the status of a failed rule. Its JSON has an error and no figures or rules, so readers
    // must expect both shapes.
    if (!symbol.found) {
        if (a.Has("--json")) {
            verify_io::Say(stdout, "{\"input\":" + JsonString(path) +
                                       ",\"pass\":false,\"error\":" + JsonString(symbol.why) + "}");
        } else {
            // The spaces are set by hand to the 13 columns that Text pads to.
            verify_io::Say(stdout, "itfcode check: " + path + "\nFAIL  symbol:      " + symbol.why);
        }
        return kExitSomeRefused;
    }
    const bool plate = a.Has("--plate");
    const DesignFigures figures = FiguresOfImage(symbol, dpi);
    const DesignReport report = CheckDesign(figures, plate);
    // Taken from the figures and not from dpi above, so that the heading, the advice and the JSON
    // show the same number.
    const int dots = figures.dpi;
    const NearestModules nearest = Fails(report, "module") || Fails(report, "dots")
                                       ? NearestImageModules(figures.dotsPerModule, dots)
                                       : NearestModules{};
    if (a.Has("--json")) {
        std::string extra = ",\"dpiFrom\":" + JsonString(from);
        // Unlike the font's list of sizes, this key is left out also when the search found
        // nothing.
        if (nearest.under || nearest.over) {
            extra += ",\"nearestPassingModulesDots\":[";
            if (nearest.under)
                extra += std::to_string(*nearest.under);
            if (nearest.over)
                extra += std::string(nearest.under ? "," : "") + std::to_string(*nearest.over);
            extra += "]";
        }
        verify_io::Say(stdout, Json(report, figures, path, extra));
    } else {
        std::string text = Text(report, "itfcode check: " + path + " at " + std::to_string(dots) +
                                            " dpi (from " + from + ")");
        text += ImageAdvice(report, figures, nearest, plate);
        text += OtherAdvice(report);
        verify_io::Say(stdout, text);
    }
    return report.pass ? kExitAllEncoded : kExitSomeRefused;
}

}  // namespace

int RunCheck(std::span<const std::string> args) {
    const verify_io::Arguments a(args, {"--font", "--size", "--dpi"},
                                 {"--plate", "--json", "--help", "-h"});
    // Comes before the help, so a command line with a bad option is a usage error even if it also
    // has --help.
    if (!a.Error().empty())
        return verify_io::UsageError("check", a.Error());
    if (a.Has("--help") || a.Has("-h")) {
        verify_io::Say(stdout, kCheckUsage);
        return kExitAllEncoded;
    }
    // Must start empty: both checks take an empty string after reading their numbers to mean that
    // the reading went well.
    std::string error;
    return a.Value("--font") ? CheckFont(a, error) : CheckFile(a, error);
}

}  // namespace itfcode
