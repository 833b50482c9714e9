// The command line of itfcode: options and code arguments.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code_line.h"
#include "image_settings.h"
#include "label_sheet_pdf.h"
#include "output_encoding.h"

namespace itfcode {

// The longest input text accepted, in bytes; a longer line is refused with its own message.
inline constexpr std::size_t kMaxTextBytes = 1'000'000;

// The most columns a CSV row may have for --column N.
inline constexpr std::size_t kMaxColumns = 10'000;

// The name that stands for standard input (--input, or a lone argument) and standard output.
inline constexpr std::string_view kStandardStream = "-";

// What an image in a folder is named after: its line (000017.svg) or its digits.
enum class ImageNames { kLine, kDigits };

struct Options {
    Mode mode = Mode::kPlain;
    std::optional<int> indicator;  // --indicator, with --gtin only
    bool withDigits = false;       // each line the digits encoded, a tab and the code string
    Encoding encoding = Encoding::kUtf8;
    bool encodingGiven = false;  // --encoding, else a CSV is written in the input's
    InputEncoding inputEncoding = InputEncoding::kAuto;
    std::optional<std::string> inputPath;   // "-" for standard input
    std::optional<std::string> outputPath;  // "-" for standard output
    bool trim = false;                      // spaces and tabs around the digits dropped
    // CSV: the digits from one column of each row; the row written again with new columns.
    bool csv = false;
    std::size_t columnNumber = 0;  // from 1; 0 when the column is named
    std::string columnName;        // the column's name in the header row
    bool header = false;           // the first row names the columns (always with a name)
    char delimiter = '\0';         // 0: found from the first row (see DetectDelimiter)
    std::optional<std::string> svgPath;
    std::optional<std::string> pngPath;
    std::optional<std::string> zplPath;
    // --label-size: the ZPL label stock, across the print head and along the feed.
    double labelWidthMm = 101.6;
    double labelLengthMm = 152.4;
    // --pdf: sheets of ITF-14 labels, the sheet by --labels, from position --first-label on.
    std::optional<std::string> pdfPath;
    std::string labelSheet;
    int firstLabel = 1;
    // --label-text: the columns of the labels' text lines, in order, each by number from 1 or
    // (number 0) by its name in the header row.
    struct TextColumn {
        std::size_t number = 0;
        std::string name;
    };
    std::vector<TextColumn> labelText;
    ImageNames imageNames = ImageNames::kLine;
    bool imageNamesGiven = false;
    double moduleMm = kDefaultModuleMm;
    bool moduleGiven = false;           // --x-mm, else the mode's default
    std::optional<double> barHeightMm;  // --height-mm
    bool bearer = false;
    bool bearerBarsOnly = false;  // --bearer-style bars
    bool bearerStyleGiven = false;
    std::optional<double> bearerMm;  // --bearer-mm (the frame is then drawn)
    bool text = false;
    bool noText = false;
    std::optional<double> barReductionMm;  // --bwr-mm
    std::optional<int> barReductionDots;   // --bwr
    int dpi = kDefaultDpi;
    int pngBits = 1;  // --depth: 1 or 8
    bool noGs1Limits = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> codes;  // DIGITS arguments, in order
};

struct ParsedCommandLine {
    Options options;
    ImageSettings images;                           // with --svg or --png
    std::optional<itf::LabelSheetSettings> labels;  // with --pdf
    std::string error;                              // empty when the command line is valid
};

// Parses the arguments after the program name. Never throws on bad input: every problem is a
// message in `error`.
ParsedCommandLine ParseCommandLine(std::span<const std::string> args);

// An argument as a message shows it: in quotes, with control characters as \xNN so that the
// message stays on one line.
std::string Quoted(std::string_view text);

// The text of --help.
extern const char kUsageText[];

}  // namespace itfcode
