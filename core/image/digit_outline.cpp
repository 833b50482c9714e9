/*
 * Parses the ten digit path strings into drawing commands on first use and then hands them out by
 * reference. A reader walks each string with one pointer, carrying the current point and the
 * contour's start so that shorthand commands come out as complete lines. A command it does not
 * know makes the whole outline empty rather than partial.
 */
#include "digit_outline.h"

#include <array>
#include <cctype>

#include "ocrb_digits.h"

namespace itf::ocrb {
namespace {

// Reads the absolute commands the generator writes (M, L, H, V, C, Z; a letter may stand for
// several groups of numbers, as SVG allows).
class PathReader {
  public:
    // The string is not copied: it must end in a null character and outlive the reader.
    explicit PathReader(const char* data) : p_(data) {}

    std::vector<OutlineCommand> Read() {
        std::vector<OutlineCommand> commands;
        char command = 0;
        OutlinePoint current;
        OutlinePoint start;
        // Separators are skipped before the end is tested, so trailing spaces do not start another
        // command.
        while (SkipSpace(), *p_ != '\0') {
            // Without a new letter the last command repeats: "L 1 2 3 4" gives two lines.
            if (std::isalpha(static_cast<unsigned char>(*p_)))
                command = *p_++;
            OutlineCommand c;
            switch (command) {
                case 'M':
                    c.kind = OutlineCommand::kMove;
                    c.points[0] = start = Point();
                    command = 'L';  // further pairs after M are lines
                    break;
                case 'L':
                    c.kind = OutlineCommand::kLine;
                    c.points[0] = Point();
                    break;
                case 'H':
                    c.kind = OutlineCommand::kLine;
                    // The missing coordinate comes from the current point: H 50 at (10, 20) is a
                    // line to (50, 20).
                    c.points[0] = {Number(), current.y};
                    break;
                case 'V':
                    c.kind = OutlineCommand::kLine;
                    c.points[0] = {current.x, Number()};
                    break;
                case 'C':
                    c.kind = OutlineCommand::kCubic;
                    for (OutlinePoint& point : c.points) point = Point();
                    break;
                case 'Z':
                    c.kind = OutlineCommand::kClose;
                    // Z reads no numbers, so repeating it on a stray digit would loop forever.
                    // With 0 the digit reaches the default case instead.
                    command = 0;
                    break;
                default:
                    return {};  // not what the generator writes
            }
            commands.push_back(c);
            current = c.kind == OutlineCommand::kClose   ? start
                      : c.kind == OutlineCommand::kCubic ? c.points[2]
                                                         : c.points[0];
        }
        return commands;
    }

  private:
    void SkipSpace() {
        while (*p_ == ' ' || *p_ == ',') ++p_;
    }
    // By hand rather than strtod, which follows the locale's decimal point.
    double Number() {
        SkipSpace();
        const bool negative = *p_ == '-';
        if (negative || *p_ == '+')
            ++p_;
        double value = 0;
        for (; IsDigit(*p_); ++p_) value = value * 10 + (*p_ - '0');
        if (*p_ == '.') {
            double scale = 1;
            // The scale shrinks before it is used: for 12.5 it becomes 0.1 and adds 0.5 to 12.
            for (++p_; IsDigit(*p_); ++p_) value += (*p_ - '0') * (scale /= 10);
        }
        return negative ? -value : value;
    }
    static bool IsDigit(char c) { return c >= '0' && c <= '9'; }
    OutlinePoint Point() {
        const double x = Number();
        return {x, Number()};
    }

    const char* p_;
};

}  // namespace

const std::vector<OutlineCommand>& DigitOutline(char digit) {
    static const std::array<std::vector<OutlineCommand>, 10> outlines = [] {
        std::array<std::vector<OutlineCommand>, 10> all;
        for (int d = 0; d < 10; ++d)
            all[static_cast<std::size_t>(d)] = PathReader(kDigitPaths[d]).Read();
        return all;
    }();
    // A static empty outline, because the function returns a reference.
    static const std::vector<OutlineCommand> none;
    if (digit < '0' || digit > '9')
        return none;
    return outlines[static_cast<std::size_t>(digit - '0')];
}

}  // namespace itf::ocrb
