// The line reader at every buffer size from one byte up, so that line ends, CR LF pairs, the
// byte-order mark and the length limit all fall across the buffer's end somewhere.
#include "line_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Holds its own copy of the text, so results can be compared after the reader has moved on. The
// line number is left out because ReadAll checks it.
struct Read {
    std::string text;
    bool tooLong;
    bool operator==(const Read&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it to show the lines when a
// comparison fails.
void PrintTo(const Read& r, std::ostream* os) {
    *os << '"' << r.text << '"' << (r.tooLong ? " too long" : "");
}

// Feeds the input through a callback that fills as much of the offered buffer as it can, then
// collects lines until Next returns false.
std::vector<Read> ReadAll(const std::string& input, std::size_t maxLine, std::size_t bufferBytes) {
    std::size_t offset = 0;
    itfcode::LineReader reader(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            // Once the input is used up this gives 0, which the reader has to take as the end or
            // the loop below would not stop.
            const std::size_t n = std::min(size, input.size() - offset);
            std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        maxLine, bufferBytes);
    std::vector<Read> lines;
    itfcode::Line line;
    while (reader.Next(line)) {
        // Numbers start at 1, and lines over the limit count too, since they are also pushed.
        EXPECT_EQ(line.number, lines.size() + 1);
        lines.push_back({std::string(line.text), line.tooLong});
    }
    return lines;
}

struct Case {
    const char* name;
    std::string input;
    std::vector<Read> lines;
};

TEST(LineReader, SameLinesAtEveryBufferSize) {
    // A line over the limit is expected with empty text. A lone CR as the last byte is dropped as
    // well: the final "\r" of the CR case gives an empty line.
    const std::vector<Case> cases = {
        {"empty input", "", {}},
        {"a byte-order mark alone holds no line", "\xEF\xBB\xBF", {}},
        {"one line end", "\n", {{"", false}}},
        {"LF and CR LF, last line unended",
         "12\r\n34\n\r\n56",
         {{"12", false}, {"34", false}, {"", false}, {"56", false}}},
        {"byte-order mark at the start only",
         "\xEF\xBB\xBF"
         "12\n\xEF\xBB\xBF",
         {{"12", false}, {"\xEF\xBB\xBF", false}}},
        {"CR kept unless before LF", "1\r2\r\r\n\r", {{"1\r2\r", false}, {"", false}}},
        {"NUL bytes are text",
         std::string("1\0"
                     "2\n",
                     4),
         {{std::string("1\0"
                       "2",
                       3),
           false}}},
        // Limit 6: six bytes pass (with or without CR LF), seven do not; the line after goes on.
        {"limit",
         "123456\r\n1234567\n123456789012345\r\n12",
         {{"123456", false}, {"", true}, {"", true}, {"12", false}}},
        {"the byte-order mark is not counted",
         "\xEF\xBB\xBF"
         "123456\r\n",
         {{"123456", false}}},
        {"over the limit at the end", "1234567", {{"", true}}},
        {"over the limit with CR only", "1234567\r", {{"", true}}},
    };
    for (const Case& c : cases) {
        // The longest line that passes takes 11 bytes: 3 for the mark, 6 digits, CR and LF. So 12
        // holds it whole, while smaller sizes split it.
        for (std::size_t buffer = 1; buffer <= 12; ++buffer) {
            EXPECT_EQ(ReadAll(c.input, 6, buffer), c.lines) << c.name << ", buffer " << buffer;
        }
    }
}

TEST(LineReader, AReadErrorEndsTheInput) {
    int calls = 0;
    itfcode::LineReader reader(
        [&](char* buffer, std::size_t) -> std::ptrdiff_t {
            // Only the first call delivers data; each later one reports an error.
            if (calls++ > 0)
                return -1;
            // The offered size is not looked at, so the buffer size passed below must be at least
            // 4.
            std::memcpy(buffer, "12\n3", 4);
            return 4;
        },
        100, 4);
    itfcode::Line line;
    ASSERT_TRUE(reader.Next(line));
    EXPECT_EQ(line.text, "12");
    ASSERT_TRUE(reader.Next(line));  // what was read of the last line
    EXPECT_EQ(line.text, "3");
    EXPECT_FALSE(reader.Next(line));
    // Next returns false at a plain end too, so this is what tells an error apart.
    EXPECT_TRUE(reader.ReadFailed());
}

}  // namespace
