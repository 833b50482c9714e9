// Interleaved 2 of 5 encoder for a barcode font.
//
// The code string is a byte string of 8-bit character codes: a start code, one code per pair of
// digits and a stop code. Code n stands for the character U+00nn, so a Windows program shows it by
// widening each byte to a wchar_t.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace itf {

inline constexpr unsigned char kStartCode = 201;  // "É"
inline constexpr unsigned char kStopCode = 202;   // "Ê"

// Pair values 00..93 map to codes 33..126, and 94..99 jump over the gap to 195..200.
constexpr unsigned char PairCode(int pairValue) {
    return static_cast<unsigned char>(pairValue < 94 ? pairValue + 33 : pairValue + 101);
}

// Length of the code string of `digitCount` digits (an even number): start, pairs, stop.
constexpr std::size_t CodeLength(std::size_t digitCount) { return digitCount / 2 + 2; }

// The modulo-10 check digit with weight 3 on the rightmost digit and weights 3 and 1 alternating
// leftwards (ITF-14, GTIN). `digits` must hold only '0'..'9'.
char CheckDigit(std::string_view digits) noexcept;

// How each character U+00nn of a code string is written out in some encoding: one or two bytes.
// Four bytes in all, so that an entry of a table is found with a shift.
struct alignas(4) CodeCharacter {
    char bytes[2];
    unsigned char length;
};

// The characters of an encoding, and those of the 100 pair values once more, so that the encoder
// finds a pair's bytes with one lookup.
struct CodeCharset {
    std::array<CodeCharacter, 256> characters;
    std::array<CodeCharacter, 100> pairs;

    const CodeCharacter& operator[](std::size_t code) const { return characters[code]; }
};

// The charset whose character U+00nn is `character(nn)`.
template <typename CharacterOf>
constexpr CodeCharset MakeCodeCharset(CharacterOf character) {
    CodeCharset charset{};
    for (unsigned code = 0; code < charset.characters.size(); ++code) {
        charset.characters[code] = character(code);
    }
    for (unsigned value = 0; value < charset.pairs.size(); ++value) {
        charset.pairs[value] = charset.characters[PairCode(static_cast<int>(value))];
    }
    return charset;
}

// The code string's own bytes: character U+00nn as the byte nn.
extern const CodeCharset kCodeBytes;

// The encoder's core, which allocates nothing. Writes the code string of `digits`, followed by
// their check digit when `checkDigit` is not null (the check digit is also stored there), to
// `out` with each character as `charset` gives it; `out` has room for two bytes a character,
// 2 * CodeLength(digits.size() + 1). Returns the number of bytes written, or 0 when `digits` is
// empty, holds anything but 0..9, or makes an odd number of digits (what `out` then holds is
// unspecified).
std::size_t EncodeDigits(std::string_view digits, const CodeCharset& charset, char* out,
                         char* checkDigit) noexcept;

// How EncodeRun treats each text's check digit: none, appended, or its last digit checked.
enum class RunCheck { kNone, kAppend, kVerify };

// Many texts of one width at once, for files of fixed-width lines: up to `count` texts of `width`
// bytes that start `step` bytes apart at `texts` (the bytes between them are not read). Writes
// the code string of each, as EncodeDigits does, and `lineEnd` after it (both of its bytes stored,
// its length counted), to `out`, which has room for count * (2 * CodeLength(width + 1) + 2)
// bytes. With kAppend each text gets its check digit; with kVerify its last digit must be the
// check digit of those before it. Stops before the first text refused: anything but 0..9, an odd
// number of digits, or a wrong check digit (what `out` holds after the bytes counted is then
// unspecified). Returns how many texts were encoded and the bytes written.
struct RunResult {
    std::size_t texts;
    std::size_t bytes;
};
RunResult EncodeRun(const char* texts, std::size_t width, std::size_t step, std::size_t count,
                    RunCheck check, const CodeCharset& charset, CodeCharacter lineEnd,
                    char* out) noexcept;

// What EncodeLines does with a line of each width: a mode's rules as a table by width.
enum class WidthRule : unsigned char {
    kStop,     // not taken: the lines stop before it
    kAsGiven,  // the digits as they are (an even number)
    kAppend,   // the digits and their check digit (an odd number)
    kVerify,   // the last digit must be the check digit of those before (an even number)
    kGtin14,   // a GTIN of 8 to 14 digits with its right check digit, encoded as its GTIN-14
               // (zeros in front, which leave the check digit as it is)
};
inline constexpr std::size_t kMaxRunWidth = 64;
using WidthRules = std::array<WidthRule, kMaxRunWidth + 1>;

// Lines of digits of any widths, as a file holds them: each text runs to a '\n' (a CR before it
// is the line end's), and gets the code string its width's rule says, as EncodeDigits and
// EncodeRun give it, and `lineEnd`, written to `out`, which has `room` bytes. Stops before the
// first line that is not whole in `lines` (no '\n'), is wider than kMaxRunWidth, whose rule is
// kStop or refuses it, or whose code string might not fit in the room left. Returns the lines
// taken, the bytes of `lines` they took (their line ends included) and the bytes written.
struct LinesResult {
    std::size_t lines;
    std::size_t bytesRead;
    std::size_t bytesWritten;
};
LinesResult EncodeLines(const char* lines, std::size_t size, const WidthRules& rules,
                        const CodeCharset& charset, CodeCharacter lineEnd, char* out,
                        std::size_t room) noexcept;

// One text by the rule of its width, as EncodeLines takes a line, into `out` with room for
// 2 * CodeLength(max(14, text.size() + 1)) bytes: returns the code string's length, or 0 when
// the rule does not take the text or refuses it. With kAppend the check digit is also stored in
// `checkDigit` when it is not null.
std::size_t EncodeByWidth(std::string_view text, const WidthRules& rules,
                          const CodeCharset& charset, char* out, char* checkDigit) noexcept;

// The code string of an even number of digits as its own bytes, into `out` with room for
// 2 * CodeLength(digits.size()) bytes; returns its length, or 0 when refused as above.
std::size_t EncodeDigits(std::string_view digits, char* out) noexcept;

// Encodes `chaine` as a code string. When `key` is true the check digit is first appended to
// `chaine`, which is the caller's working copy. Returns an empty string when the text is empty,
// holds anything but the digits 0..9, or has an odd number of digits after the check digit.
std::string EncodeITF(std::string& chaine, bool key);

}  // namespace itf
