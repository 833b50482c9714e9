/*
 * Turns the program's arguments into one checked ParsedCommandLine, which Run then acts on without
 * checking the options against each other again. ParseCommandLine works in two passes: the first
 * splits the arguments into pairs of a table entry and a value, the second converts each value
 * with the small parsers above it and stores it in Options. After both passes come the checks
 * between options, since these need to know everything that was given, whatever its order. Image
 * and label sheet settings are worked out last, from options already found to agree. The first
 * problem met ends the parse, and its message is the result's error; an empty error means success.
 */
#include "options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string_view>

#include "label_sheets.h"
#include "zpl.h"

namespace itfcode {

// Must end in exactly one line end: PrintAndStop cuts the last character off and lets TextLine
// write it again. The ranges and defaults here are plain text, not built from the constants, so a
// changed limit or default has to be changed here as well.
const char kUsageText[] =
    "Usage: itfcode [options] [DIGITS...]\n"
    "  or:  itfcode [options] --csv [--column N|NAME] [--input FILE]\n"
    "Writes the Interleaved 2 of 5 code string of each DIGITS argument, or of each line of\n"
    "standard input (or of --input FILE; - is standard input), one per line, for the Barlab\n"
    "ITF fonts.\n"
    "\n"
    "  -c, --check          append the modulo-10 check digit\n"
    "      --gtin           take a GTIN-8, GTIN-12, GTIN-13 or GTIN-14, each with its own\n"
    "                       check digit (verified), and write the ITF-14 of its GTIN-14\n"
    "      --indicator D    with --gtin: put the indicator digit D (0-8, the packaging\n"
    "                       level) in front of each GTIN-8/12/13, with a new check digit\n"
    "                       (without it the GTIN is padded with zeros); a GTIN-14 line is\n"
    "                       then refused: it has its own indicator\n"
    "      --itf14          ITF-14 of 13 digits WITHOUT a check digit (it is added) or of\n"
    "                       14 digits with it (verified); a GTIN-13 goes to --gtin\n"
    "      --with-digits    write the digits encoded (the GTIN-14 with --gtin or --itf14),\n"
    "                       a tab, then the code string\n"
    "      --encoding ENC   output encoding: utf-8 (default; --csv: the input's), utf-16le\n"
    "                       or cp1252\n"
    "      --input-encoding ENC\n"
    "                       the input's: auto (default: a byte-order mark says, else\n"
    "                       UTF-8 if valid, else cp1252, said), utf-8, utf-16 or cp1252\n"
    "      --input FILE     read the lines of FILE instead of standard input\n"
    "  -o, --output FILE    write to FILE instead of standard output\n"
    "      --trim           drop spaces and tabs around the digits\n"
    "      --csv            read CSV rows and write them again with two more columns: the\n"
    "                       digits encoded (the GTIN-14 with --gtin or --itf14) and the code\n"
    "                       string\n"
    "      --column N|NAME  the column of the digits, by number from 1 (default 1) or by\n"
    "                       its name in the header row\n"
    "      --header         the first row is a header (implied by a column NAME)\n"
    "      --delimiter D    the CSV field separator: comma, semicolon or tab (or , ;);\n"
    "                       without it, the one the first row holds most\n"
    "      --svg PATH       also draw each code as an SVG image: PATH is the file for one\n"
    "                       code, or a folder (existing, or ending in /) for numbered files\n"
    "      --png PATH       also draw each code as a PNG image, a file or a folder as --svg\n"
    "                       (images of --itf14 and --gtin are ITF-14s at GS1's size)\n"
    "      --image-names line|digits\n"
    "                       name the images in a folder after the line (000017.svg,\n"
    "                       default) or the digits encoded (the GTIN-14 with --gtin or\n"
    "                       --itf14); each name is written once a run\n"
    "      --x-mm SIZE      module (narrow bar) width in the image, in mm (default 0.33;\n"
    "                       ITF-14: 0.495, and no less)\n"
    "      --height-mm SIZE height of the bars in mm (ITF-14: at least 31.75)\n"
    "      --bearer         draw the bearer frame around the image's bars (ITF-14: always)\n"
    "      --bearer-mm SIZE the frame this thick, in mm (4.83 on corrugated board)\n"
    "      --bearer-style frame|bars  the full frame (default), or for labels only its top\n"
    "                       and bottom bars (at least 2 modules thick for ITF-14)\n"
    "      --text           print the digits under the image's bars (ITF-14: always)\n"
    "      --no-text        no digits under the bars, also for ITF-14\n"
    "      --no-gs1-limits  allow ITF-14 images under GS1's module and bar height\n"
    "      --dpi N          the PNG's resolution, 72 to 2400 (default 300): the module is\n"
    "                       drawn in whole dots, and said on standard error if 1 % off\n"
    "      --bwr DOTS       narrow every bar by DOTS printer dots at --dpi (ink spread)\n"
    "      --bwr-mm SIZE    narrow every bar by SIZE mm (PNG: rounded to whole dots)\n"
    "      --depth 1|8      the PNG's bits a pixel: 1 black and white (default), 8 grey\n"
    "      --zpl PATH       also write each code as a ZPL label for a thermal printer: PATH\n"
    "                       is one file for all labels, or a folder as --svg; needs --dpi\n"
    "                       203, 300 or 600, the printer's own\n"
    "      --label-size S   the ZPL label: 4x6in (default), 4x2in, 100x150mm, 100x50mm, or\n"
    "                       WIDTHxLENGTHmm or WIDTHxLENGTHin of one's own\n"
    "      --pdf FILE       also lay every code out as an ITF-14 label on sheets of\n"
    "                       --labels, one PDF FILE for all (needs --itf14 or --gtin)\n"
    "      --labels SHEET   the label sheet: avery-l7165, herma-4457, avery-5163, ... (an\n"
    "                       unknown name lists them all)\n"
    "      --first-label N  the first label's position on the first sheet (default 1, the\n"
    "                       top left), to use a sheet begun before\n"
    "      --label-text COL a text line above each label's symbol from column COL of\n"
    "                       the row (by number or name, as --column; give it twice for two\n"
    "                       lines); needs --csv\n"
    "                       With --dpi (203, 300 or 600) and --bwr the labels are laid on\n"
    "                       that printer's dots; without --dpi, at the exact size\n"
    "  -h, --help           print this help and stop\n"
    "  -V, --version        print the version and stop\n"
    "\n"
    "A blank line gives a blank line; a refused line gives an empty line and a message on\n"
    "standard error. Exit status: 0 all encoded, 1 some refused (or an image not made), 2\n"
    "usage error or the input or output failed.\n";

// An argument as a message shows it: in quotes, with control characters as \xNN so that the
// message stays on one line and shows what was typed.
std::string Quoted(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // Where char is signed, a byte of 0x80 or more is negative and would pass the test for
        // below 0x20. As an unsigned value it is left alone, so UTF-8 names stay readable in
        // messages.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            quoted += "\\x";
            // The high four bits give the first digit and the low four the second: a tab, 0x09,
            // becomes \x09, and DEL, 0x7F, becomes \x7F.
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            quoted += c;
        }
    }
    return quoted + "'";
}

namespace {

// Changes the ASCII letters and no other byte, so the result does not depend on the locale and the
// bytes of UTF-8 characters pass through whole.
std::string Lowercase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

// Any mix of upper and lower case is taken. Plain "utf-16" is not an output name, though
// InputEncodingNamed takes it for the input: here the byte order has to be named. An unknown name
// gives nullopt, which the caller turns into its message.
std::optional<Encoding> EncodingNamed(std::string_view given) {
    const std::string name = Lowercase(given);
    if (name == "utf-8" || name == "utf8")
        return Encoding::kUtf8;
    if (name == "utf-16le" || name == "utf16le")
        return Encoding::kUtf16Le;
    if (name == "cp1252" || name == "windows-1252")
        return Encoding::kCp1252;
    return std::nullopt;
}

// The four UTF-16 spellings lead to the same value, so naming utf-16le for the input asks for
// nothing different from utf-16.
std::optional<InputEncoding> InputEncodingNamed(std::string_view given) {
    const std::string name = Lowercase(given);
    if (name == "auto")
        return InputEncoding::kAuto;
    if (name == "utf-8" || name == "utf8")
        return InputEncoding::kUtf8;
    if (name == "utf-16" || name == "utf16" || name == "utf-16le" || name == "utf16le")
        return InputEncoding::kUtf16;
    if (name == "cp1252" || name == "windows-1252")
        return InputEncoding::kCp1252;
    return std::nullopt;
}

// Tries the separator itself first, then its name in any case. Anything else gives nullopt, a
// longer text such as ",," included.
std::optional<char> DelimiterNamed(std::string_view given) {
    // The names need no quotes in any shell: cmd.exe keeps single quotes in the argument, sh
    // and PowerShell end the command at a bare ';'.
    if (given == "," || given == ";" || given == "\t")
        return given[0];
    const std::string name = Lowercase(given);
    if (name == "comma")
        return ',';
    if (name == "semicolon")
        return ';';
    // The second spelling is two characters, a backslash and a t, as a shell passes \t on when it
    // does not turn it into a tab.
    if (name == "tab" || name == "\\t")
        return '\t';
    return std::nullopt;
}

// A column number from 1, or nothing when `text` is not only digits (a name).
std::optional<std::size_t> ColumnNumber(std::string_view text) {
    // from_chars takes no sign or space for an unsigned type, so "+3" and "-1" count as names, as
    // does "3a", where it stops before the end. Digits too many for size_t fail with an error code
    // and also count as a name. "0" does come back as 0, and the callers refuse it.
    std::size_t value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (text.empty() || ec != std::errc{} || ptr != end)
        return std::nullopt;
    return value;
}

// A decimal number from `least` to `most`, like 0.33.
std::optional<double> ParseNumber(std::string_view text, double least, double most) {
    // The fixed format knows no exponent, so "1e2" stops at the e and is refused by the test for
    // the end. from_chars does read "inf" and "nan", and a NaN would slip through both range
    // tests, as every comparison with it is false: isfinite is what stops it. Both limits are
    // themselves allowed.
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
    // Text left over, as in "300dpi", a fraction such as "1.5", an empty text and a value too
    // large for int all give nullopt, as does a number outside the limits.
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    if (ec != std::errc{} || ptr != end || value < least || value > most)
        return std::nullopt;
    return value;
}

// A label size: a stock's name, or "100x70mm", "4x3in" (width across the print head first).
std::optional<std::pair<double, double>> LabelSize(std::string_view text) {
    // The stocks come first, so that a stock's name which would also read as a size gets the
    // millimetres of the table and not those computed below. The match is exact, upper and lower
    // case included.
    for (const itf::ZplStock& stock : itf::kZplStocks) {
        if (text == stock.id)
            return std::pair{stock.widthMm, stock.lengthMm};
    }
    // One of the two endings has to be there, which also guarantees the two characters that
    // remove_suffix takes off below.
    const bool inches = text.ends_with("in");
    if (!inches && !text.ends_with("mm"))
        return std::nullopt;
    text.remove_suffix(2);
    // Splits at the first x. A second one stays in the length, where ParseNumber refuses it, and a
    // missing number on either side is refused there too.
    const std::size_t x = text.find('x');
    if (x == std::string_view::npos)
        return std::nullopt;
    // The limits are in millimetres, so they are divided by the unit to be compared with the
    // number as typed, and the result is multiplied back. "4x3in" is read as 4 and 3 and returned
    // as 101.6 and 76.2 mm.
    const double unit = inches ? 25.4 : 1;
    const auto width = ParseNumber(text.substr(0, x), kMinLabelMm / unit, kMaxLabelMm / unit);
    const auto length = ParseNumber(text.substr(x + 1), kMinLabelMm / unit, kMaxLabelMm / unit);
    if (!width || !length)
        return std::nullopt;
    return std::pair{*width * unit, *length * unit};
}

// The label sheets --labels takes, for a message.
std::string SheetNames() {
    std::string names = "give one of";
    for (const itf::LabelSheet& sheet : itf::LabelSheets()) {
        // The text ends in "of" before the first sheet is added, which gives that one a space and
        // the later ones a comma. This relies on no sheet id ending in "of".
        names += names.ends_with("of") ? " " : ", ";
        names += sheet.id;
    }
    return names;
}

// The range of a number for a message, like "from 0.05 to 10".
std::string Range(double least, double most) {
    const auto text = [](double v) {
        // to_string writes six decimals: 0.05 gives "0.050000", cut to "0.05", and 10 gives
        // "10.000000", cut to "10." and then "10". The decimal point stops the cutting, so the
        // zero of 10 itself is kept. A limit with more than six decimals would be shown rounded.
        std::string s = std::to_string(v);
        s.erase(s.find_last_not_of('0') + 1);
        if (s.back() == '.')
            s.pop_back();
        return s;
    };
    return "from " + text(least) + " to " + text(most);
}

// What --pdf takes with the other options: the sheet, an ITF-14, a printer's dpi. The labels'
// ITF-14 is the label page's, GS1's: the options that would change it are not for the sheet.
std::optional<std::string> CheckLabelSheetOptions(const Options& o, bool firstLabelGiven,
                                                  bool dpiGiven) {
    // Without --pdf there is nothing to check but the options that mean something for a sheet
    // alone; --labels is the one named when both were given. ParseCommandLine checks --label-text
    // itself.
    if (!o.pdfPath) {
        if (!o.labelSheet.empty() || firstLabelGiven) {
            return std::string(o.labelSheet.empty() ? "--first-label" : "--labels") +
                   " is for the PDF label sheets: add --pdf FILE";
        }
        return std::nullopt;
    }
    if (o.labelSheet.empty())
        return "--pdf needs --labels SHEET, the label sheet: " + SheetNames();
    // Reads the mode, so the caller must have set it from --check, --itf14 and --gtin before this
    // call.
    if (!IsGs1Mode(o.mode)) {
        return std::string(
            "--pdf makes sheets of ITF-14 labels: add --itf14 (13 digits, or 14 with the check "
            "digit) or --gtin");
    }
    // Picks the first of these options that was given, in this order, and leaves the pointer null
    // when there is none. --bwr is absent because the sheets do take a reduction in printer dots.
    const char* option = o.barHeightMm      ? "--height-mm"
                         : o.bearerMm       ? "--bearer-mm"
                         : o.noText         ? "--no-text"
                         : o.barReductionMm ? "--bwr-mm"
                                            : nullptr;
    if (option) {
        return std::string(option) +
               " is not for --pdf: the labels' ITF-14 has GS1's bar height, bearer and clear "
               "text, as on the label page" +
               (o.barReductionMm ? " (for a printer, give its --dpi and --bwr in its dots)" : "");
    }
    // The test is on whether --dpi was given, as o.dpi holds a default otherwise. Without the
    // option the labels are laid at their exact size, whatever that default is.
    if (dpiGiven && !itf::IsZplDpi(o.dpi)) {
        return "--pdf lays the labels on the dots of a printer of 203, 300 or 600 dpi, not " +
               std::to_string(o.dpi) + ": give one of these, or no --dpi for the exact size";
    }
    // --bwr 0 asks for no narrowing, so it passes without a resolution. A reduction of 1 dot or
    // more has no size until the dots of the printer are known.
    if (o.barReductionDots.value_or(0) > 0 && !dpiGiven) {
        return std::string(
            "--bwr counts the printer's dots: with --pdf give the printer's --dpi (203, 300 or "
            "600) too");
    }
    // The lookup finds a sheet here: an empty name has returned above, and ParseCommandLine
    // refuses an unknown name when it reads --labels.
    const itf::LabelSheet& sheet = *itf::FindLabelSheet(o.labelSheet);
    // This limit waits until now because it depends on the sheet, and --first-label may stand
    // before --labels. On a sheet of 8 labels, 8 is taken and 9 is refused.
    if (o.firstLabel > sheet.LabelsPerSheet()) {
        return "--first-label takes a position from 1 to " +
               std::to_string(sheet.LabelsPerSheet()) + " on " + Quoted(o.labelSheet) + "; got " +
               std::to_string(o.firstLabel);
    }
    return std::nullopt;
}

// The label sheets of --pdf as the options ask them (checked by CheckLabelSheetOptions).
itf::LabelSheetSettings LabelSheetSettingsOf(const Options& o, bool dpiGiven) {
    // Looks the sheet up without a test of its own, so it may be called only after
    // CheckLabelSheetOptions has returned no error for the same options.
    itf::LabelSheetSettings settings;
    settings.sheet = *itf::FindLabelSheet(o.labelSheet);
    // Without --x-mm the sheets start from their own least module, not from the default that
    // o.moduleMm holds for images.
    settings.moduleMm = o.moduleGiven ? o.moduleMm : itf::kSheetLeastModuleMm;
    settings.gs1Limits = !o.noGs1Limits;
    // Zero stands for no printer, so the labels keep their exact size instead of being laid on
    // dots.
    settings.dpi = dpiGiven ? o.dpi : 0;
    settings.barReductionDots = o.barReductionDots.value_or(0);
    settings.bearerBarsOnly = o.bearerBarsOnly;
    settings.firstLabel = o.firstLabel;
    // The number of lines asked for, the same for each label. The parse keeps it at or below
    // itf::kMaxTextLines, so the cast loses nothing.
    settings.textLines = static_cast<int>(o.labelText.size());
    return settings;
}

}  // namespace

namespace {

// Long options and the short letters of the common ones.
struct OptionName {
    // Written with its two dashes, as FindLong compares it with the argument's text up to any '='.
    std::string_view name;
    // The single-dash form, or 0 for an option that has none.
    char letter;
    // Decides whether the argument after the option is used up as its value. A wrong entry would
    // shift the reading of everything that follows.
    bool takesValue;
};
// One option a line, so that adding one touches one line.
// clang-format off
constexpr OptionName kOptionNames[] = {
    {"--check", 'c', false},
    {"--itf14", 0, false},
    {"--gtin", 0, false},
    {"--indicator", 0, true},
    {"--with-digits", 0, false},
    {"--encoding", 0, true},
    {"--input-encoding", 0, true},
    {"--input", 0, true},
    {"--output", 'o', true},
    {"--trim", 0, false},
    {"--csv", 0, false},
    {"--column", 0, true},
    {"--header", 0, false},
    {"--delimiter", 0, true},
    {"--svg", 0, true},
    {"--png", 0, true},
    {"--image-names", 0, true},
    {"--x-mm", 0, true},
    {"--height-mm", 0, true},
    {"--bearer", 0, false},
    {"--bearer-mm", 0, true},
    {"--bearer-style", 0, true},
    {"--text", 0, false},
    {"--no-text", 0, false},
    {"--no-gs1-limits", 0, false},
    {"--dpi", 0, true},
    {"--bwr", 0, true},
    {"--bwr-mm", 0, true},
    {"--depth", 0, true},
    {"--zpl", 0, true},
    {"--label-size", 0, true},
    {"--pdf", 0, true},
    {"--labels", 0, true},
    {"--first-label", 0, true},
    {"--label-text", 0, true},
    {"--help", 'h', false},
    {"--version", 'V', false},
};
// clang-format on

const OptionName* FindLong(std::string_view name) {
    // The whole name has to match, in lower case: no shortened forms are taken. The pointer is
    // into the constant table, so the parse can keep it in its list.
    for (const OptionName& option : kOptionNames) {
        if (option.name == name)
            return &option;
    }
    return nullptr;
}

const OptionName* FindShort(char letter) {
    for (const OptionName& option : kOptionNames) {
        // Options without a letter hold 0, so without the first test a zero character in an
        // argument would match the first of them.
        if (option.letter != 0 && option.letter == letter)
            return &option;
    }
    return nullptr;
}

}  // namespace

// On failure the returned options are filled only as far as the parse got, so a caller has to look
// at the error before using them. Values are held as views into `args` during the parse, but what
// is stored in the result is copied, so the arguments need not outlive it.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args) {
    ParsedCommandLine parsed;
    Options& o = parsed.options;
    // The three modes are kept apart until both passes are done. Writing each into o.mode at once
    // would let the last one win, and a pair that does not go together would go unnoticed.
    bool check = false;
    bool itf14 = false;
    bool gtin = false;
    bool optionsEnded = false;
    // These record that an option was typed, which its value cannot show: --dpi 300 and a default
    // of 300 look the same in o.dpi, yet --zpl insists on the first.
    bool dpiGiven = false;
    bool depthGiven = false;
    bool labelSizeGiven = false;
    bool firstLabelGiven = false;
    bool columnSet = false;
    bool delimiterSet = false;
    bool standardInputArgument = false;
    // Stores the message and returns a copy of the result, so that each check can leave with a
    // single return statement.
    const auto fail = [&](std::string message) {
        parsed.error = std::move(message);
        return parsed;
    };

    // Each option as its long name and its value, from "--name value", "--name=value", "-c",
    // "-o FILE", "-oFILE" or letters together, "-cV".
    std::vector<std::pair<const OptionName*, std::string_view>> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // Tested before the options because it too begins with a dash. After "--" it is one more
        // DIGITS text. A "-" that serves as the value of an option, as in "-o -", is taken
        // together with that option and does not come here.
        if (arg == kStandardStream && !optionsEnded) {
            if (standardInputArgument)
                return fail("'-' (standard input) given twice");
            standardInputArgument = true;
            continue;
        }
        // The empty test must precede the look at the first character. An empty argument is kept
        // as a code, not dropped, so it still gets its own place in the output. After "--" a text
        // such as "-5" lands here as well.
        if (optionsEnded || arg.empty() || arg[0] != '-') {
            o.codes.emplace_back(arg);
            continue;
        }
        // Ends the options once. A second "--" is caught by the test above and becomes a code.
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        // For the short letters: the value is the rest of the same argument, or else the next one.
        // Advancing i keeps that next argument from being read again as an option or a code. It is
        // taken even if it starts with a dash, so "-o --csv" names a file "--csv".
        const auto takeValue = [&](std::string_view rest) -> std::optional<std::string_view> {
            if (!rest.empty())
                return rest;
            if (i + 1 < args.size())
                return std::string_view(args[++i]);
            return std::nullopt;
        };
        if (arg.starts_with("--")) {
            // The first '=' splits, so "--input=a=b" has the value "a=b". With no '=' find gives
            // npos, and substr then returns the whole argument as the name.
            const std::size_t eq = arg.find('=');
            const std::string_view name = arg.substr(0, eq);
            const OptionName* option = FindLong(name);
            if (option == nullptr)
                return fail("unknown option " + Quoted(name));
            if (eq != std::string_view::npos && !option->takesValue)
                return fail("option " + Quoted(name) + " takes no value");
            std::string_view value;
            if (option->takesValue) {
                // "--input=" counts as a value that is empty, not as a missing one, so the next
                // argument is left alone and the second pass decides whether an empty value will
                // do.
                if (eq != std::string_view::npos) {
                    value = arg.substr(eq + 1);
                } else if (i + 1 < args.size()) {
                    value = args[++i];
                } else {
                    return fail("option " + Quoted(name) + " needs a value");
                }
            }
            given.emplace_back(option, value);
            continue;
        }
        // Reads letters until one takes a value. "-co out.txt" gives --check, then --output with
        // the next argument, while "-coV" gives --check, then --output with the file name "V".
        for (std::size_t k = 1; k < arg.size(); ++k) {
            const OptionName* option = FindShort(arg[k]);
            if (option == nullptr)
                return fail("unknown option " + Quoted(std::string("-") + arg[k]));
            if (!option->takesValue) {
                given.emplace_back(option, std::string_view{});
                continue;
            }
            // At the last letter k + 1 equals the size, where substr still gives an empty view
            // instead of throwing, and takeValue then turns to the next argument.
            const auto value = takeValue(arg.substr(k + 1));
            if (!value) {
                return fail("option " + Quoted(std::string("-") + arg[k]) + " (" +
                            std::string(option->name) + ") needs a value");
            }
            given.emplace_back(option, *value);
            // The rest of this argument was the value, or there was no rest, so no letters remain
            // to be read.
            break;
        }
    }

    // Applies the options in the order typed, so where a repeat is not refused the last one wins:
    // --dpi 203 --dpi 600 leaves 600. An option added to the table needs a branch here too, or it
    // is accepted and does nothing.
    for (const auto& [option, value] : given) {
        const std::string_view name = option->name;
        if (name == "--check") {
            check = true;
        } else if (name == "--itf14") {
            itf14 = true;
        } else if (name == "--gtin") {
            gtin = true;
        } else if (name == "--with-digits") {
            o.withDigits = true;
        } else if (name == "--indicator") {
            // The length is tested first, so that there is a character to look at. It is then
            // compared as a character, from '0' up to '0' plus the highest indicator.
            if (value.size() != 1 || value[0] < '0' || value[0] > '0' + kMaxIndicator) {
                return fail("--indicator takes one digit 0-8, the packaging level; got " +
                            Quoted(value));
            }
            o.indicator = value[0] - '0';
        } else if (name == "--bearer") {
            o.bearer = true;
        } else if (name == "--bearer-style") {
            if (value != "frame" && value != "bars")
                return fail("--bearer-style takes frame or bars; got " + Quoted(value));
            o.bearerBarsOnly = value == "bars";
            // Kept besides the style itself, because --bearer-style frame asks for the default and
            // would otherwise look as if it had not been given.
            o.bearerStyleGiven = true;
        } else if (name == "--text") {
            o.text = true;
        } else if (name == "--no-text") {
            o.noText = true;
        } else if (name == "--no-gs1-limits") {
            o.noGs1Limits = true;
        } else if (name == "--trim") {
            o.trim = true;
        } else if (name == "--csv") {
            o.csv = true;
        } else if (name == "--header") {
            o.header = true;
        } else if (name == "--help") {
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
            // Tells a chosen UTF-8 from the default one. Run, for instance, words its note on a
            // late switch to Windows-1252 by it.
            o.encodingGiven = true;
        } else if (name == "--input-encoding") {
            const auto encoding = InputEncodingNamed(value);
            if (!encoding) {
                return fail("unknown input encoding " + Quoted(value) +
                            ": use auto, utf-8, utf-16 or cp1252");
            }
            o.inputEncoding = *encoding;
        } else if (name == "--delimiter") {
            const auto delimiter = DelimiterNamed(value);
            if (!delimiter)
                return fail("--delimiter takes comma, semicolon or tab (or , ;); got " +
                            Quoted(value));
            o.delimiter = *delimiter;
            delimiterSet = true;
        } else if (name == "--column") {
            // A number and a name go into different fields, so a second --column could leave both
            // set, as with --column 2 --column ean. That is why it is refused here instead of
            // letting the last one win.
            if (columnSet)
                return fail("--column given twice");
            columnSet = true;
            if (const auto number = ColumnNumber(value)) {
                // A number out of range is an error and is not tried as a name, so a header made
                // of digits cannot be chosen by name, just by its position. Refusing 0 also leaves
                // it free to mean that no column number was given.
                if (*number == 0 || *number > kMaxColumns) {
                    return fail("--column takes a number from 1 to " + std::to_string(kMaxColumns) +
                                " or a name; got " + Quoted(value));
                }
                o.columnNumber = *number;
            } else if (value.empty()) {
                return fail("--column needs a number or a name");
            } else {
                o.columnName = std::string(value);
            }
        } else if (name == "--input" || name == "--output") {
            // The reference picks the field to fill, so both options share the tests for an empty
            // name and a repeat. The value "-" is stored like any other, and Run recognises it as
            // the standard stream.
            std::optional<std::string>& path = name == "--input" ? o.inputPath : o.outputPath;
            if (value.empty())
                return fail(std::string(name) + " needs a file name");
            if (path)
                return fail(std::string(name) + " given twice");
            path = std::string(value);
        } else if (name == "--svg") {
            if (value.empty())
                return fail("--svg needs a file or folder name");
            o.svgPath = std::string(value);
        } else if (name == "--png") {
            if (value.empty())
                return fail("--png needs a file or folder name");
            o.pngPath = std::string(value);
        } else if (name == "--zpl") {
            if (value.empty())
                return fail("--zpl needs a file or folder name");
            o.zplPath = std::string(value);
        } else if (name == "--pdf") {
            if (value.empty())
                return fail("--pdf needs a file name");
            o.pdfPath = std::string(value);
        } else if (name == "--labels") {
            // Refusing an unknown name here is what allows CheckLabelSheetOptions and
            // LabelSheetSettingsOf to use the lookup's result without testing it.
            if (!itf::FindLabelSheet(value))
                return fail("unknown label sheet " + Quoted(value) + ": " + SheetNames());
            o.labelSheet = std::string(value);
        } else if (name == "--first-label") {
            // The upper limit is only a rough one, as the sheet may not have been read yet.
            // CheckLabelSheetOptions compares the position with the labels the sheet really has.
            const auto position = ParseInteger(value, 1, 1'000'000);
            if (!position) {
                return fail("--first-label takes a label position from 1 (the top left); got " +
                            Quoted(value));
            }
            o.firstLabel = *position;
            firstLabelGiven = true;
        } else if (name == "--label-text") {
            // Tested before the new column is added, so the list cannot grow past the number of
            // text lines a label holds.
            if (o.labelText.size() == itf::kMaxTextLines) {
                return fail("--label-text given more than " + std::to_string(itf::kMaxTextLines) +
                            " times: a label holds at most " + std::to_string(itf::kMaxTextLines) +
                            " text lines");
            }
            Options::TextColumn column;
            if (const auto number = ColumnNumber(value)) {
                if (*number == 0 || *number > kMaxColumns) {
                    return fail("--label-text takes a column number from 1 to " +
                                std::to_string(kMaxColumns) + " or a name; got " + Quoted(value));
                }
                column.number = *number;
            } else if (value.empty()) {
                return fail("--label-text needs a column number or name");
            } else {
                column.name = std::string(value);
            }
            // The columns stay in the order they were typed.
            o.labelText.push_back(std::move(column));
        } else if (name == "--label-size") {
            const auto size = LabelSize(value);
            if (!size) {
                return fail(
                    "--label-size takes 4x6in, 4x2in, 100x150mm, 100x50mm or a size like "
                    "100x70mm or 4x3in (1 to 2000 mm each way); got " +
                    Quoted(value));
            }
            // Millimetres from here on, also for a size typed in inches.
            o.labelWidthMm = size->first;
            o.labelLengthMm = size->second;
            labelSizeGiven = true;
        } else if (name == "--image-names") {
            if (value != "line" && value != "digits")
                return fail("--image-names takes line or digits; got " + Quoted(value));
            o.imageNames = value == "line" ? ImageNames::kLine : ImageNames::kDigits;
            o.imageNamesGiven = true;
        } else if (name == "--x-mm") {
            // The range in the message below is written out, unlike those made by Range, so it has
            // to be kept in step with kMinModuleMm and kMaxModuleMm by hand.
            const auto mm = ParseNumber(value, kMinModuleMm, kMaxModuleMm);
            if (!mm) {
                return fail("--x-mm takes a size in mm from 0.05 to 10, like 0.33; got " +
                            Quoted(value));
            }
            o.moduleMm = *mm;
            o.moduleGiven = true;
        } else if (name == "--height-mm" || name == "--bearer-mm" || name == "--bwr-mm") {
            const bool height = name == "--height-mm", bearer = name == "--bearer-mm";
            // The two choices of limits and the choice of the field stored to all test height,
            // then bearer, and leave --bwr-mm as the remaining case. They must stay in step, or a
            // value is checked against the limits of another option.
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
            // --bwr 0 is allowed and still counts as given, so it too is refused beside --bwr-mm,
            // or where no output uses printer dots.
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
        }
    }

    // Stands before the checks between options, so --help --check --itf14 prints the help. An
    // unknown option or a bad value has already been refused by then, even beside --help.
    if (o.help || o.version) {
        return parsed;
    }
    // A lone "-" becomes the input path, as if --input - had been typed, so the checks and Run
    // have one case to deal with. This has to come before the test for an input given along with
    // DIGITS.
    if (standardInputArgument) {
        if (o.inputPath)
            return fail("--input given twice ('-' is standard input)");
        o.inputPath = std::string(kStandardStream);
    }
    if (check && itf14) {
        return fail("--check and --itf14 do not go together: --itf14 computes the check digit");
    }
    // --check and --itf14 together were refused just above, so at most one of them is set here and
    // the message names the right one.
    if (gtin && (check || itf14)) {
        return fail(std::string("--gtin and ") + (check ? "--check" : "--itf14") +
                    " do not go together: --gtin takes a GTIN with its own check digit");
    }
    if (o.indicator && !gtin) {
        return fail("--indicator is for --gtin: it puts a GTIN-8, -12 or -13 into a GTIN-14");
    }
    // No more than one of the three flags is still set, so the order of these tests does not
    // matter. It has to be done before CheckLabelSheetOptions and the image settings, as both read
    // the mode.
    o.mode = gtin ? Mode::kGtin : itf14 ? Mode::kItf14 : check ? Mode::kCheck : Mode::kPlain;
    // A lone "-" counts as an input as well, so "- 123" is refused. With neither codes nor a path
    // the parse succeeds, and Run reads standard input.
    if (o.inputPath && !o.codes.empty()) {
        return fail("give DIGITS arguments or --input FILE, not both");
    }
    if (auto error = CheckLabelSheetOptions(o, firstLabelGiven, dpiGiven))
        return fail(*error);
    // With none of the four outputs asked for, an option about drawing would have no effect, so
    // the first one given in this order is refused by name. --dpi, --bwr, --depth and --label-size
    // have checks of their own further down.
    if (!o.svgPath && !o.pngPath && !o.zplPath && !o.pdfPath) {
        const char* option = o.bearer             ? "--bearer"
                             : o.text             ? "--text"
                             : o.moduleGiven      ? "--x-mm"
                             : o.barHeightMm      ? "--height-mm"
                             : o.bearerMm         ? "--bearer-mm"
                             : o.noText           ? "--no-text"
                             : o.noGs1Limits      ? "--no-gs1-limits"
                             : o.barReductionMm   ? "--bwr-mm"
                             : o.bearerStyleGiven ? "--bearer-style"
                                                  : nullptr;
        if (option)
            return fail(std::string(option) +
                        " is for the image: add --svg PATH, --png PATH or --zpl PATH");
    }
    // --pdf is left out of this test on purpose of its form: it writes one file for all labels, so
    // there are no separate images to name.
    if (!o.svgPath && !o.pngPath && !o.zplPath && o.imageNamesGiven)
        return fail("--image-names is for the image: add --svg PATH, --png PATH or --zpl PATH");
    if (!o.zplPath && labelSizeGiven)
        return fail("--label-size is for the ZPL labels: add --zpl PATH");
    // Comes before the test of the value: a default that happens to be a printer's resolution
    // would pass that test, and the label would be drawn in dots of a size nobody had confirmed.
    if (o.zplPath && !dpiGiven) {
        return fail(
            "--zpl needs --dpi 203, 300 or 600: the printer's own resolution, as the label is "
            "drawn in its dots");
    }
    if (o.zplPath && !itf::IsZplDpi(o.dpi)) {
        return fail("--zpl is for printers of 203, 300 or 600 dpi, not " + std::to_string(o.dpi) +
                    ": give the printer's own resolution");
    }
    if (!o.pngPath && depthGiven)
        return fail("--depth is for the PNG image: add --png PATH");
    // An SVG has no dots, so --svg alone is not enough for these two. When --bwr was given, the
    // message also points to --bwr-mm, which an SVG can use.
    if (!o.pngPath && !o.zplPath && !o.pdfPath && (dpiGiven || o.barReductionDots)) {
        const char* option = dpiGiven ? "--dpi" : "--bwr";
        return fail(std::string(option) +
                    " is for the PNG image, the ZPL label or the PDF label sheets: add --png "
                    "PATH, --zpl PATH or --pdf FILE" +
                    (o.barReductionDots ? " (or give --bwr-mm for the SVG)" : ""));
    }
    if (o.barReductionDots && o.barReductionMm) {
        return fail("--bwr and --bwr-mm do not go together: give the reduction in dots or in mm");
    }

    if (!o.labelText.empty() && !o.pdfPath)
        return fail("--label-text is for the PDF label sheets: add --pdf FILE");
    if (!o.labelText.empty() && !o.csv)
        return fail("--label-text takes its lines from the columns of CSV rows: add --csv");
    if (!o.csv && (columnSet || o.header || delimiterSet)) {
        const char* option = columnSet ? "--column" : o.header ? "--header" : "--delimiter";
        return fail(std::string(option) + " is for CSV input: add --csv");
    }
    if (o.csv) {
        if (!o.codes.empty())
            return fail("--csv reads rows from a file or standard input, not DIGITS arguments");
        if (o.withDigits)
            return fail(
                "--csv writes the digits encoded as a column of their own: leave out "
                "--with-digits");
        // A name can be looked up only in a header row, so one name, for the digits or for a
        // label's text, is enough to make the first row a header. Doing this after the loop makes
        // it independent of the order of the options.
        if (!o.columnName.empty() ||
            std::any_of(o.labelText.begin(), o.labelText.end(),
                        [](const Options::TextColumn& c) { return !c.name.empty(); }))
            o.header = true;
        // Neither a number nor a name was given, so the first column is taken. From here on a CSV
        // run has exactly one of the two set.
        if (o.columnNumber == 0 && o.columnName.empty())
            o.columnNumber = 1;
    }
    if (o.svgPath || o.pngPath || o.zplPath || o.pdfPath) {
        // Also called when --pdf is the one output, with svg, png and zpl all false. The module is
        // passed as absent unless --x-mm was typed, so that a default is not mistaken for a size
        // the user asked for.
        parsed.images = ResolveImageSettings(ImageRequest{
            .gs1 = IsGs1Mode(o.mode),
            .noGs1Limits = o.noGs1Limits,
            .svg = o.svgPath.has_value(),
            .png = o.pngPath.has_value(),
            .zpl = o.zplPath.has_value(),
            .labelWidthMm = o.labelWidthMm,
            .labelLengthMm = o.labelLengthMm,
            .moduleMm = o.moduleGiven ? std::optional<double>(o.moduleMm) : std::nullopt,
            .barHeightMm = o.barHeightMm,
            .bearer = o.bearer,
            .bearerMm = o.bearerMm,
            .bearerBarsOnly = o.bearerBarsOnly,
            .bearerStyleGiven = o.bearerStyleGiven,
            .text = o.text,
            .noText = o.noText,
            .barReductionMm = o.barReductionMm,
            .barReductionDots = o.barReductionDots,
            .dpi = o.dpi,
            .pngBits = o.pngBits});
        if (!parsed.images.error.empty())
            return fail(parsed.images.error);
    }
    // Done last, when the sheet, mode, resolution and position have passed their checks. What is
    // left to find is whether these settings work together on the chosen sheet; an empty problem
    // text means they do. Run builds the PDF only when parsed.labels is set.
    if (o.pdfPath) {
        parsed.labels = LabelSheetSettingsOf(o, dpiGiven);
        if (std::string problem = itf::LabelSheetProblem(*parsed.labels); !problem.empty())
            return fail("--pdf on " + Quoted(o.labelSheet) + ": " + problem);
    }
    return parsed;
}

}  // namespace itfcode
