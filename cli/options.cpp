#include "options.h"

#include <charconv>
#include <cmath>
#include <string_view>

namespace itfcode {

const char kUsageText[] =
    "Usage: itfcode [options] [DIGITS...]\n"
    "Writes the Interleaved 2 of 5 code string of each DIGITS argument, or of each line of\n"
    "standard input (or of --input FILE), one per line, for the Barlab ITF fonts.\n"
    "\n"
    "  --check              append the modulo-10 check digit\n"
    "  --gtin               take a GTIN-8, GTIN-12, GTIN-13 or GTIN-14, each with its own\n"
    "                       check digit (verified), and write the ITF-14 of its GTIN-14\n"
    "  --indicator D        with --gtin: put the indicator digit D (0-8, the packaging\n"
    "                       level) in front of each GTIN-8/12/13, with a new check digit\n"
    "                       (without it the GTIN is padded with zeros); a GTIN-14 line is\n"
    "                       then refused: it has its own indicator\n"
    "  --itf14              ITF-14 of 13 digits WITHOUT a check digit (it is added) or of\n"
    "                       14 digits with it (verified); a GTIN-13 goes to --gtin\n"
    "  --with-digits        write the digits encoded (the GTIN-14 with --gtin or --itf14),\n"
    "                       a tab, then the code string\n"
    "  --encoding ENC       output encoding: utf-8 (default), utf-16le or cp1252\n"
    "  --input FILE         read the lines of FILE instead of standard input\n"
    "  --svg PATH           also draw each code as an SVG image: PATH is the file for one\n"
    "                       code, or a folder (existing, or ending in /) for numbered files\n"
    "  --png PATH           also draw each code as a PNG image, a file or a folder as --svg\n"
    "                       (images of --itf14 and --gtin are ITF-14s at GS1's size)\n"
    "  --x-mm SIZE          module (narrow bar) width in the image, in mm (default 0.33;\n"
    "                       ITF-14: 0.495, and no less)\n"
    "  --height-mm SIZE     height of the bars in mm (ITF-14: at least 31.75)\n"
    "  --bearer             draw the bearer frame around the image's bars (ITF-14: always)\n"
    "  --bearer-mm SIZE     the frame this thick, in mm (4.83 on corrugated board)\n"
    "  --text               print the digits under the image's bars (ITF-14: always)\n"
    "  --no-text            no digits under the bars, also for ITF-14\n"
    "  --no-gs1-limits      allow ITF-14 images under GS1's module and bar height\n"
    "  --dpi N              the PNG's resolution, 72 to 2400 (default 300): the module is\n"
    "                       drawn in whole dots, and said on standard error if 1 % off\n"
    "  --bwr DOTS           narrow every bar of the PNG by DOTS printer dots (ink spread)\n"
    "  --bwr-mm SIZE        narrow every bar by SIZE mm (PNG: rounded to whole dots)\n"
    "  --depth 1|8          the PNG's bits a pixel: 1 black and white (default), 8 grey\n"
    "  --help, --version    print this help or the version, and stop\n"
    "\n"
    "A blank line gives a blank line; a refused line gives an empty line and a message on\n"
    "standard error. Exit status: 0 all encoded, 1 some refused, 2 usage error or the\n"
    "input or output failed.\n";

// An argument as a message shows it: in quotes, with control characters as \xNN so that the
// message stays on one line and shows what was typed.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

namespace {

std::optional<Encoding> EncodingNamed(std::string_view name) {
    if (name == "utf-8" || name == "utf8")
        return Encoding::kUtf8;
    if (name == "utf-16le" || name == "utf16le")
        return Encoding::kUtf16Le;
    if (name == "cp1252" || name == "windows-1252")
        return Encoding::kCp1252;
    return std::nullopt;
}

// A decimal number from `least` to `most`, like 0.33.
std::optional<double> ParseNumber(std::string_view text, double least, double most) {
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    if (ec != std::errc{} || ptr != end || !std::isfinite(value) || value < least || value > most) {
        return std::nullopt;
    }
    return value;
}

// A whole number from `least` to `most`.
std::optional<int> ParseInteger(std::string_view text, int least, int most) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < least || value > most)
        return std::nullopt;
    return value;
}

// The range of a number for a message, like "from 0.05 to 10".
std::string Range(double least, double most) {
    const auto text = [](double v) {
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s;
    };
    return "from " + text(least) + " to " + text(most);
}

}  // namespace

ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
    ParsedCommandLine parsed;
    Options& o = parsed.options;
    bool check = false;
    bool itf14 = false;
    bool gtin = false;
    bool optionsEnded = false;
    bool dpiGiven = false;
    bool depthGiven = false;
    const auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            o.codes.emplace_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // Options with a value take it as the next argument or after '='.
        std::string_view name = arg;
        std::optional<std::string_view> inlineValue;
        if (const auto eq = arg.find('='); arg.starts_with("--") && eq != std::string_view::npos) {
            name = arg.substr(0, eq);
            inlineValue = arg.substr(eq + 1);
        }
        const bool takesValue = name == "--encoding" || name == "--input" || name == "--svg" ||
                                name == "--png" || name == "--x-mm" || name == "--height-mm" ||
                                name == "--bearer-mm" || name == "--dpi" || name == "--bwr" ||
                                name == "--bwr-mm" || name == "--depth" || name == "--indicator";
        if (inlineValue && !takesValue) {
            return fail("option " + Quoted(name) + " takes no value");
        }
        std::string_view value;
        if (takesValue) {
            if (inlineValue) {
                value = *inlineValue;
            } else if (i + 1 < args.size()) {
                value = args[++i];
            } else {
                return fail("option " + Quoted(name) + " needs a value");
            }
        }

        if (name == "--check") {
            check = true;
        } else if (name == "--itf14") {
            itf14 = true;
        } else if (name == "--gtin") {
            gtin = true;
        } else if (name == "--with-digits") {
            o.withDigits = true;
        } else if (name == "--indicator") {
            if (value.size() != 1 || value[0] < '0' || value[0] > '0' + kMaxIndicator) {
                return fail("--indicator takes one digit 0-8, the packaging level; got " +
                            Quoted(value));
            }
            o.indicator = value[0] - '0';
        } else if (name == "--bearer") {
            o.bearer = true;
        } else if (name == "--text") {
            o.text = true;
        } else if (name == "--no-text") {
            o.noText = true;
        } else if (name == "--no-gs1-limits") {
            o.noGs1Limits = true;
        } else if (name == "--help" || name == "-h") {
            o.help = true;
        } else if (name == "--version") {
            o.version = true;
        } else if (name == "--encoding") {
            const auto encoding = EncodingNamed(value);
            if (!encoding) {
                return fail("unknown encoding " + Quoted(value) +
                            ": use utf-8, utf-16le or cp1252");
            }
            o.encoding = *encoding;
        } else if (name == "--input") {
            if (value.empty())
                return fail("--input needs a file name");
            o.inputPath = std::string(value);
        } else if (name == "--svg") {
            if (value.empty())
                return fail("--svg needs a file or folder name");
            o.svgPath = std::string(value);
        } else if (name == "--png") {
            if (value.empty())
                return fail("--png needs a file or folder name");
            o.pngPath = std::string(value);
        } else if (name == "--x-mm") {
            const auto mm = ParseNumber(value, kMinModuleMm, kMaxModuleMm);
            if (!mm) {
                return fail("--x-mm takes a size in mm from 0.05 to 10, like 0.33; got " +
                            Quoted(value));
            }
            o.moduleMm = *mm;
            o.moduleGiven = true;
        } else if (name == "--height-mm" || name == "--bearer-mm" || name == "--bwr-mm") {
            const bool height = name == "--height-mm", bearer = name == "--bearer-mm";
            const double least = height ? kMinHeightMm : bearer ? kMinBearerMm : 0;
            const double most = height ? kMaxHeightMm : bearer ? kMaxBearerMm : kMaxBarReductionMm;
            const auto mm = ParseNumber(value, least, most);
            if (!mm) {
                return fail(std::string(name) + " takes a size in mm " + Range(least, most) +
                            "; got " + Quoted(value));
            }
            (height ? o.barHeightMm : bearer ? o.bearerMm : o.barReductionMm) = *mm;
        } else if (name == "--dpi") {
            const auto dpi = ParseInteger(value, kMinDpi, kMaxDpi);
            if (!dpi) {
                return fail("--dpi takes a whole number of dots an inch " +
                            Range(kMinDpi, kMaxDpi) + ", like 203, 300 or 600; got " +
                            Quoted(value));
            }
            o.dpi = *dpi;
            dpiGiven = true;
        } else if (name == "--bwr") {
            const auto dots = ParseInteger(value, 0, kMaxBarReductionDots);
            if (!dots) {
                return fail("--bwr takes a whole number of printer dots " +
                            Range(0, kMaxBarReductionDots) + "; got " + Quoted(value));
            }
            o.barReductionDots = *dots;
        } else if (name == "--depth") {
            if (value != "1" && value != "8")
                return fail("--depth takes 1 or 8 (bits a pixel); got " + Quoted(value));
            o.pngBits = value == "1" ? 1 : 8;
            depthGiven = true;
        } else {
            return fail("unknown option " + Quoted(name));
        }
    }

    if (o.help || o.version) {
        return parsed;
    }
    if (check && itf14) {
        return fail("--check and --itf14 do not go together: --itf14 computes the check digit");
    }
    if (gtin && (check || itf14)) {
        return fail(std::string("--gtin and ") + (check ? "--check" : "--itf14") +
                    " do not go together: --gtin takes a GTIN with its own check digit");
    }
    if (o.indicator && !gtin) {
        return fail("--indicator is for --gtin: it puts a GTIN-8, -12 or -13 into a GTIN-14");
    }
    o.mode = gtin ? Mode::kGtin : itf14 ? Mode::kItf14 : check ? Mode::kCheck : Mode::kPlain;
    if (o.inputPath && !o.codes.empty()) {
        return fail("give DIGITS arguments or --input FILE, not both");
    }
    if (!o.svgPath && !o.pngPath) {
        const char* option = o.bearer           ? "--bearer"
                             : o.text           ? "--text"
                             : o.moduleGiven    ? "--x-mm"
                             : o.barHeightMm    ? "--height-mm"
                             : o.bearerMm       ? "--bearer-mm"
                             : o.noText         ? "--no-text"
                             : o.noGs1Limits    ? "--no-gs1-limits"
                             : o.barReductionMm ? "--bwr-mm"
                                                : nullptr;
        if (option)
            return fail(std::string(option) + " is for the image: add --svg PATH or --png PATH");
    }
    if (!o.pngPath && (dpiGiven || depthGiven || o.barReductionDots)) {
        const char* option = dpiGiven ? "--dpi" : depthGiven ? "--depth" : "--bwr";
        return fail(std::string(option) + " is for the PNG image: add --png PATH" +
                    (o.barReductionDots ? " (or give --bwr-mm for the SVG)" : ""));
    }
    if (o.barReductionDots && o.barReductionMm) {
        return fail("--bwr and --bwr-mm do not go together: give the reduction in dots or in mm");
    }
    if (o.svgPath || o.pngPath) {
        parsed.images = ResolveImageSettings(o);
        if (!parsed.images.error.empty())
            return fail(parsed.images.error);
    }
    return parsed;
}

}  // namespace itfcode
