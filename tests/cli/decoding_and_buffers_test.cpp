// UTF-16 input handed on as UTF-8, at every read size, and the blocks read and written on page
// boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "input_decoder.h"
#include "line_reader.h"
#include "output_stream.h"
#include "utf16_decoder.h"

namespace {

// Everything the decoder hands on, read `step` bytes at a time from a source that itself gives
// at most `sourceStep` bytes a call.
std::string Decode(const std::string& input, std::size_t step, std::size_t sourceStep) {
    std::size_t offset = 0;
    itfcode::Utf16Decoder decoder([&](char* buffer, std::size_t size) -> std::ptrdiff_t {
        // The smallest of three: what the decoder asks for, what the source gives at most, and
        // what is left. At the end of the string it is 0, the sign that the input is over.
        const std::size_t n = std::min({size, sourceStep, input.size() - offset});
        std::memcpy(buffer, input.data() + offset, n);
        offset += n;
        return static_cast<std::ptrdiff_t>(n);
    });
    std::string out;
    std::vector<char> buffer(step);
    for (;;) {
        const std::ptrdiff_t n = decoder.Read(buffer.data(), step);
        EXPECT_GE(n, 0);
        // Zero is the normal end. A negative result has already failed the expectation above, and
        // leaving here as well keeps the loop from running on.
        if (n <= 0)
            return out;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

TEST(Utf16Decoder, HandsOnUtf8AtEveryReadSize) {
    const struct {
        const char* name;
        // Inputs with zero bytes are built with an explicit length, since a plain literal would be
        // cut at the first zero. Literals are split after an escape such as \xFF where a digit or
        // a letter from a to f follows, which would otherwise be read as part of the escape.
        std::string input;
        // Once a UTF-16 mark is found, the output starts with the UTF-8 mark EF BB BF. The pair
        // D83D DE00 gives 10000 + (3D << 10) + 200 = 1F600 in hexadecimal, which is F0 9F 98 80. A
        // surrogate without its partner, or a single byte left at the end, becomes U+FFFD, EF BF
        // BD.
        std::string output;
    } cases[] = {
        {"empty", "", ""},
        {"UTF-8 as it is", "12\n\xC3\xA9", "12\n\xC3\xA9"},
        {"a lone FF is a byte", "\xFF", "\xFF"},
        {"FF then not FE",
         "\xFF"
         "12",
         "\xFF"
         "12"},
        {"FE FE", "\xFE\xFE", "\xFE\xFE"},
        {"little-endian",
         std::string("\xFF\xFE"
                     "1\0\xE9\0\n\0",
                     8),
         "\xEF\xBB\xBF"
         "1\xC3\xA9\n"},
        {"big-endian",
         std::string("\xFE\xFF\0"
                     "1\x20\xAC",
                     6),
         "\xEF\xBB\xBF"
         "1\xE2\x82\xAC"},
        {"a surrogate pair", std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6),
         "\xEF\xBB\xBF\xF0\x9F\x98\x80"},
        {"a lone high surrogate, then a digit",
         std::string("\xFF\xFE\x3D\xD8"
                     "1\0",
                     6),
         "\xEF\xBB\xBF\xEF\xBF\xBD"
         "1"},
        {"a lone low surrogate", std::string("\xFF\xFE\x00\xDE", 4), "\xEF\xBB\xBF\xEF\xBF\xBD"},
        {"a high surrogate at the end", std::string("\xFF\xFE\x3D\xD8", 4),
         "\xEF\xBB\xBF\xEF\xBF\xBD"},
        {"an odd byte at the end",
         std::string("\xFF\xFE"
                     "1\0"
                     "2",
                     5),
         "\xEF\xBB\xBF"
         "1\xEF\xBF\xBD"},
        {"the mark alone", "\xFF\xFE", "\xEF\xBB\xBF"},
    };
    for (const auto& c : cases) {
        // Steps below 4 are shorter than the longest UTF-8 sequence, so the decoder has to keep
        // the rest of a character for the next read.
        for (std::size_t step = 1; step <= 9; ++step) {
            // A source of 1 byte splits the mark and every code unit, one of 3 splits units at odd
            // places, and 1000 gives each input whole. A short read must not be taken for the end.
            for (std::size_t sourceStep : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
                EXPECT_EQ(Decode(c.input, step, sourceStep), c.output)
                    << c.name << ", reads of " << step << ", source " << sourceStep;
            }
        }
    }
}

// What the input decoder hands on (UTF-8), what it found the input to be and the line that made
// it cp1252, read `step` bytes at a time from a source of `sourceStep` bytes a call, with and
// without a full first block: the same whatever the sizes.
struct Decoded {
    std::string text;
    itfcode::InputDecoder::Found found;
    // Counted from 1 and set only when detection chose cp1252. It is 0 for the other encodings and
    // also when the caller named cp1252.
    std::size_t cp1252Line;
    bool operator==(const Decoded&) const = default;
};

void PrintTo(const Decoded& d, std::ostream* os) {
    *os << "[" << d.text << "] found " << static_cast<int>(d.found) << " line " << d.cp1252Line;
}

Decoded DecodeInput(const std::string& input, itfcode::InputEncoding encoding, std::size_t step,
                    std::size_t sourceStep, bool fill) {
    std::size_t offset = 0;
    itfcode::InputDecoder decoder(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            const std::size_t n = std::min({size, sourceStep, input.size() - offset});
            std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        encoding, fill);
    std::string out;
    std::vector<char> buffer(step);
    for (;;) {
        const std::ptrdiff_t n = decoder.Read(buffer.data(), step);
        EXPECT_GE(n, 0);
        if (n <= 0)
            return {out, decoder.Kind(), decoder.Cp1252Line()};
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

TEST(InputDecoder, FindsTheEncodingAndHandsOnUtf8AtEveryReadSize) {
    using Found = itfcode::InputDecoder::Found;
    using itfcode::InputEncoding;
    // In cp1252 80 is the euro sign, E2 82 AC in UTF-8, while 8D has no character there and comes
    // out as U+008D, C2 8D. With cp1252 named, C3 A9 is read as two characters and gives C3 83 C2
    // A9. After UTF-8's mark a stray E9 is handed on unchanged and the input still counts as
    // UTF-8.
    const struct {
        const char* name;
        InputEncoding encoding;
        std::string input;
        Decoded decoded;
    } cases[] = {
        {"ASCII", InputEncoding::kAuto, "12\n34\n", {"12\n34\n", Found::kAscii, 0}},
        {"valid UTF-8",
         InputEncoding::kAuto,
         "1\n\xC3\xA9\xE2\x82\xAC\n",
         {"1\n\xC3\xA9\xE2\x82\xAC\n", Found::kUtf8, 0}},
        {"UTF-8's mark",
         InputEncoding::kAuto,
         "\xEF\xBB\xBF\xE9",
         {"\xEF\xBB\xBF\xE9", Found::kUtf8, 0}},
        {"cp1252, from the line of its first byte over 0x7F",
         InputEncoding::kAuto,
         "12\n34\ncaf\xE9 \x80\x8D\n",
         {"12\n34\ncaf\xC3\xA9 \xE2\x82\xAC\xC2\x8D\n", Found::kCp1252, 3}},
        // E9 opens a sequence of three: the bytes after it say it is none.
        {"a cp1252 byte that looks like the start of UTF-8",
         InputEncoding::kAuto,
         "ab\xE9"
         "c",
         {"ab\xC3\xA9"
          "c",
          Found::kCp1252, 1}},
        {"a cp1252 byte at the very end",
         InputEncoding::kAuto,
         "1\n\xE9",
         {"1\n\xC3\xA9", Found::kCp1252, 2}},
        {"UTF-8 that looks like cp1252 with --input-encoding cp1252",
         InputEncoding::kCp1252,
         "\xC3\xA9",
         {"\xC3\x83\xC2\xA9", Found::kCp1252, 0}},
        {"--input-encoding utf-8 leaves bytes as they are",
         InputEncoding::kUtf8,
         "\xE9",
         {"\xE9", Found::kUtf8, 0}},
        {"UTF-16 by its mark",
         InputEncoding::kAuto,
         std::string("\xFF\xFE"
                     "1\0\xE9\0",
                     6),
         {"\xEF\xBB\xBF"
          "1\xC3\xA9",
          Found::kUtf16, 0}},
        {"--input-encoding utf-16 without the mark",
         InputEncoding::kUtf16,
         std::string("1\0\xE9\0", 4),
         {"\xEF\xBB\xBF"
          "1\xC3\xA9",
          Found::kUtf16, 0}},
    };
    for (const auto& c : cases) {
        for (std::size_t step = 1; step <= 9; ++step) {
            for (std::size_t sourceStep : {std::size_t{1}, std::size_t{3}, std::size_t{1000}}) {
                // Each case runs 9 x 3 x 2 = 54 times against one expected value, so neither the
                // sizes nor the filling of the first block may change the text, the encoding found
                // or the line.
                for (const bool fill : {false, true}) {
                    EXPECT_EQ(DecodeInput(c.input, c.encoding, step, sourceStep, fill), c.decoded)
                        << c.name << ", reads of " << step << ", source " << sourceStep
                        << (fill ? ", first block filled" : "");
                }
            }
        }
    }
}

bool OnPage(const void* p) { return reinterpret_cast<std::uintptr_t>(p) % 4096 == 0; }

TEST(Buffers, ReadAndWrittenOnPageBoundaries) {
    const char* seen = nullptr;
    itfcode::LineReader reader(
        [&](char* buffer, std::size_t) -> std::ptrdiff_t {
            // Keeps the address the reader wants filled. Returning 0 ends the input at once, so no
            // byte is written there and Next has no line to give.
            seen = buffer;
            return 0;
        },
        100);
    itfcode::Line line;
    EXPECT_FALSE(reader.Next(line));
    EXPECT_TRUE(OnPage(seen));

    std::FILE* file = std::tmpfile();
    // tmpfile gives null when no temporary file can be made; the test then stops before the stream
    // uses it.
    ASSERT_NE(file, nullptr);
    {
        // The inner block ends the stream's life before the file is closed, so whatever its
        // destructor still does with the file finds it open.
        itfcode::OutputStream out(file, itfcode::Encoding::kUtf8, false);
        // Asked for before any line has gone into the stream, so this is the address where its
        // first line would start.
        EXPECT_TRUE(OnPage(out.LineRoom(0)));
        out.EndLine(0);
    }
    std::fclose(file);
}

}  // namespace
