// The command line of itfcode: options and code arguments.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "code_line.h"
#include "output_encoding.h"

namespace itfcode {

// The longest input text accepted, in bytes; a longer line is refused with its own message.
inline constexpr std::size_t kMaxTextBytes = 1'000'000;

// The most columns a CSV row may have for --column N.
inline constexpr std::size_t kMaxColumns = 10'000;

// Module size of the images unless --x-mm says otherwise, and the sizes it accepts.
inline constexpr double kDefaultModuleMm = 0.33;
inline constexpr double kMinModuleMm = 0.05;
inline constexpr double kMaxModuleMm = 10.0;

// The name that stands for standard input (--input, or a lone argument) and standard output.
inline constexpr std::string_view kStandardStream = "-";

struct Options {
    Mode mode = Mode::kPlain;
    std::optional<int> indicator;  // --indicator, with --gtin only
    bool withDigits = false;       // each line the digits encoded, a tab and the code string
    Encoding encoding = Encoding::kUtf8;
    std::optional<std::string> inputPath;   // "-" for standard input
    std::optional<std::string> outputPath;  // "-" for standard output
    bool trim = false;                      // spaces and tabs around the digits dropped
    // CSV: the digits from one column of each row; the row written again with new columns.
    bool csv = false;
    std::size_t columnNumber = 0;  // from 1; 0 when the column is named
    std::string columnName;        // the column's name in the header row
    bool header = false;           // the first row names the columns (always with a name)
    char delimiter = ',';
    std::optional<std::string> svgPath;
    double moduleMm = kDefaultModuleMm;
    bool bearer = false;
    bool text = false;
    bool help = false;
    bool version = false;
    std::vector<std::string> codes;  // DIGITS arguments, in order
};

struct ParsedCommandLine {
    Options options;
    std::string error;  // empty when the command line is valid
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
