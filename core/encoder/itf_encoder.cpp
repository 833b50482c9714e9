#include "itf_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace itf {
namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The digits are read eight at a time into a 64-bit word, the first digit in the lowest byte, and
// checked, paired and summed there with a few word operations (SWAR) instead of byte by byte.
static_assert(std::endian::native == std::endian::little, "the blocks put the first digit low");

using Block = std::uint64_t;
constexpr Block kEachByte = 0x0101010101010101;
constexpr Block kZeros = '0' * kEachByte;
constexpr Block kEvenBytes = 0x00FF00FF00FF00FF;
constexpr std::size_t kBlockDigits = sizeof(Block);

Block Load(const unsigned char* text) {
    Block block;
    std::memcpy(&block, text, sizeof block);
    return block;
}

// The last `count` (1..7) bytes of the text before `end`, as a block filled up with '0'. It reads
// the eight bytes before `end` when the text has them, else only the `count` bytes.
Block LoadTail(const unsigned char* end, std::size_t count, std::size_t textSize) {
    const unsigned fill = 8 * static_cast<unsigned>(count);
    if (textSize >= kBlockDigits) {
        return (Load(end - kBlockDigits) >> (64 - fill)) | (kZeros << fill);
    }
    Block block = kZeros;
    std::memcpy(&block, end - count, count);
    return block;
}

// Whether all eight bytes are '0'..'9': the high half of a byte is 3 both before and after adding
// 6 only for 0x30..0x39. A carry out of a byte comes only from a byte that fails anyway.
bool AllDigits(Block block) {
    constexpr Block kHighHalves = 0xF0 * kEachByte;
    const Block high = block & kHighHalves;
    const Block highPlus6 = ((block + 6 * kEachByte) & kHighHalves) >> 4;
    return (high | highPlus6) == 0x33 * kEachByte;
}

// Digit values 0..9 in the bytes: the 16-bit lane j gets first * d[2j] + second * d[2j + 1]. Each
// product stays within its byte (weights up to 10), so no lane spills into the next.
Block Lanes(Block values, unsigned first, unsigned second) {
    return (values * first + (values >> 8) * second) & kEvenBytes;
}

// The sum of the four 16-bit lanes (each at most 36 here), by one multiplication.
unsigned LaneSum(Block lanes) { return static_cast<unsigned>((lanes * 0x0001000100010001) >> 48); }

// The value 0..9 that brings the sum up to a multiple of 10, with no table or branch: it comes
// at the end of the longest chain of operations of a line.
unsigned CheckValueOf(std::uint64_t weightedSum) {
    const auto remainder = static_cast<unsigned>(weightedSum % 10);
    return remainder == 0 ? 0 : 10 - remainder;
}

// Writes one character; both of its bytes are always stored and the second kept only when it
// belongs to it: no branch on the mix of one- and two-byte characters.
char* Put(char* end, const CodeCharacter& c) noexcept {
    std::memcpy(end, c.bytes, sizeof c.bytes);
    return end + c.length;
}

// Writes the first `count` pairs of a block of pair values (one per 16-bit lane, 0..99).
char* PutPairs(char* end, const CodeCharacter* pairs, Block pairValues, std::size_t count) {
    // Unrolled: at most four pairs, and with a constant width a known count.
#pragma GCC unroll 4
    for (std::size_t j = 0; j < count; ++j, pairValues >>= 16) {
        end = Put(end, pairs[pairValues & 0xFF]);
    }
    return end;
}

// Where the encoder's core reads a text's digits from: its blocks of eight, the rest under eight
// as one block filled up with zeros, and its last digit.
struct TextDigits {
    const unsigned char* text;
    std::size_t size;

    Block At(std::size_t i) const { return Load(text + i); }
    Block Tail(std::size_t rest) const { return LoadTail(text + size, rest, size); }
    unsigned Last() const { return text[size - 1] - '0'; }
};

// A GTIN of 8 to 14 digits read as its GTIN-14, zeros in front: digits 0-7 and 6-13 of the
// GTIN-14 held in two blocks, made from two loads of the GTIN, so that nothing is copied.
struct Gtin14Digits {
    Block first;  // digits 0-7
    Block last;   // digits 6-13

    Gtin14Digits(const unsigned char* gtin, std::size_t size)
        : first((Load(gtin) << (8 * (14 - size))) | (kZeros & ~(~Block{0} << (8 * (14 - size))))),
          last(Load(gtin + size - 8)) {}

    Block At(std::size_t) const { return first; }
    Block Tail(std::size_t) const { return (last >> 16) | (kZeros << 48); }
    unsigned Last() const { return static_cast<unsigned>(last >> 56) - '0'; }
};

// The encoder's core, for EncodeDigits, EncodeRun and EncodeLines: inlined into each, so that a
// run of texts gets it with the width a constant where it can and no call per text. Writes
// `start` and the pairs of the `size` digits that `digits` reads, and returns where the stop code
// goes, or null for a refused text. kVerify takes an even number of digits whose last is the
// check digit of those before it.
template <RunCheck kCheck, typename Digits>
[[gnu::always_inline]] inline char* EncodeText(const Digits& digits, std::size_t size,
                                               const CodeCharacter* pairs, CodeCharacter start,
                                               char* out, char* checkDigit) noexcept {
    constexpr bool appendCheckDigit = kCheck == RunCheck::kAppend;
    constexpr bool sumDigits = kCheck != RunCheck::kNone;
    if (size == 0 || (size + (appendCheckDigit ? 1 : 0)) % 2 != 0) {
        return nullptr;
    }
    char* end = Put(out, start);
    // With the check digit to come the count is odd, so the digits at even offsets weigh 3. To
    // verify one, all digits are summed so (the last, at an odd offset, weighs 1) and the last
    // taken out again.
    std::uint64_t weightedSum = 0;
    // Whole blocks of four pairs; the last digit, which pairs with the check digit, stays out.
    const std::size_t paired = size - (appendCheckDigit ? 1 : 0);
    std::size_t i = 0;
    for (; i + kBlockDigits <= paired; i += kBlockDigits) {
        const Block block = digits.At(i);
        if (!AllDigits(block)) {
            return nullptr;
        }
        const Block values = block - kZeros;
        if (sumDigits) {
            weightedSum += LaneSum(Lanes(values, 3, 1));
        }
        end = PutPairs(end, pairs, Lanes(values, 10, 1), 4);
    }
    // The rest, under eight digits, as one block filled up with zeros, which add nothing to the
    // sum. The last digit lands in a lane of its own, where its pair is completed with the check
    // digit.
    const std::size_t rest = size - i;
    if (rest != 0) {
        const Block block = digits.Tail(rest);
        if (!AllDigits(block)) {
            return nullptr;
        }
        const Block values = block - kZeros;
        Block pairValues = Lanes(values, 10, 1);
        if (sumDigits) {
            weightedSum += LaneSum(Lanes(values, 3, 1));
        }
        if (appendCheckDigit) {
            const unsigned check = CheckValueOf(weightedSum);
            if (checkDigit != nullptr) {
                *checkDigit = static_cast<char>('0' + check);
            }
            pairValues += Block{check} << (16 * (rest / 2));
        }
        end = PutPairs(end, pairs, pairValues, (rest + 1) / 2);
    }
    if (kCheck == RunCheck::kVerify) {
        const unsigned last = digits.Last();
        if (CheckValueOf(weightedSum - last) != last) {
            return nullptr;
        }
    }
    return end;
}

template <RunCheck kCheck>
[[gnu::always_inline]] inline char* EncodeText(const unsigned char* text, std::size_t size,
                                               const CodeCharacter* pairs, CodeCharacter start,
                                               char* out, char* checkDigit) noexcept {
    return EncodeText<kCheck>(TextDigits{text, size}, size, pairs, start, out, checkDigit);
}

// The stop code and a line end as one piece of up to four bytes.
struct Ending {
    char bytes[4];
    std::size_t length;

    Ending(const CodeCharset& charset, CodeCharacter lineEnd) : bytes{} {
        const CodeCharacter stop = charset[kStopCode];
        std::memcpy(bytes, stop.bytes, sizeof stop.bytes);
        std::memcpy(bytes + stop.length, lineEnd.bytes, sizeof lineEnd.bytes);
        length = stop.length + lineEnd.length;
    }
    char* PutAt(char* stopAt) const {
        std::memcpy(stopAt, bytes, sizeof bytes);
        return stopAt + length;
    }
};

#if defined(__SSE2__) && defined(__x86_64__)
// Lines of up to 16 digits, as GTINs are, in one SSE2 register (on x86-64, which always has it):
// the digits checked, summed and paired at once, and the pairs written through the charset's table
// as EncodeText writes them, with no branch on which take two bytes. The register holds the 16
// bytes that end with the text's last digit, so that the digits of the code string lie at its end
// whatever the width; the bytes before the text are cleared, which also gives a GTIN the zeros in
// front of its GTIN-14. (Two registers for up to 32 digits were slower on lines of mixed widths:
// the branches on the width cost more than the general path's.)
inline constexpr std::size_t kShortTextDigits = 16;

// The load at kLastBytes + n has 0xFF in its last n bytes (n from 0 to 16), 0 before.
alignas(16) constexpr unsigned char kLastBytes[32] = {
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,
    0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

// The digit values of the last `count` (0..16) of the 16 bytes at `bytes`, zeros before them;
// false when one is no digit.
[[gnu::always_inline]] inline bool LastDigits(const unsigned char* bytes, std::size_t count,
                                              __m128i& digits) {
    const __m128i text = _mm_loadu_si128(reinterpret_cast<const __m128i*>(kLastBytes + count));
    digits = _mm_and_si128(
        _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), _mm_set1_epi8('0')),
        text);
    // A digit's value is at most 9: min(d, 9) is d.
    const __m128i nine = _mm_set1_epi8(9);
    return _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_min_epu8(digits, nine), digits)) == 0xFFFF;
}

// Writes lanes 8 - count .. 7 (count 1..8) of eight pair values through the table.
[[gnu::always_inline]] inline char* PutLastLanes(char* end, const CodeCharacter* pairs,
                                                 __m128i values, std::size_t count) {
    const auto low = static_cast<Block>(_mm_cvtsi128_si64(values));
    const auto high = static_cast<Block>(_mm_cvtsi128_si64(_mm_srli_si128(values, 8)));
    if (count > 4) {
        end = PutPairs(end, pairs, low >> (16 * (8 - count)), count - 4);
    }
    return count >= 4 ? PutPairs(end, pairs, high, 4)
                      : PutPairs(end, pairs, high >> (16 * (4 - count)), count);
}

// The text of `width` digits that ends at `textEnd` (the 16 bytes before it readable) by `rule`,
// as EncodeByRule writes it: where the stop code goes, or null when refused or not for this path
// (more than 16 digits, or kStop), which the general path then takes and says why.
[[gnu::always_inline]] inline char* EncodeShortText(const unsigned char* textEnd, std::size_t width,
                                                    WidthRule rule, const CodeCharacter* pairs,
                                                    CodeCharacter start, char* out) noexcept {
    // The digits of the code string, check digit included, and whether one is appended or
    // verified.
    std::size_t count = width;
    bool append = false;
    bool verify = false;
    switch (rule) {
        case WidthRule::kAsGiven:
            break;
        case WidthRule::kAppend:
            append = true;
            ++count;
            break;
        case WidthRule::kVerify:
            verify = true;
            break;
        case WidthRule::kGtin14:
            if (width < 8 || width > 14) {
                return nullptr;
            }
            verify = true;
            count = 14;
            break;
        case WidthRule::kStop:
            return nullptr;
    }
    if (width == 0 || count > kShortTextDigits || count % 2 != 0) {
        return nullptr;
    }
    __m128i digits;
    if (!LastDigits(textEnd - 16, width, digits)) {
        return nullptr;
    }
    // An appended check digit comes last: the digits one byte down, the last byte 0 for now.
    if (append) {
        digits = _mm_srli_si128(digits, 1);
    }
    // Each 16-bit lane a pair, its first digit in the low byte. The rightmost digit weighs 1, so
    // the first digits of the pairs weigh 3: the sum is 3 * first + second over the lanes.
    const __m128i first = _mm_and_si128(digits, _mm_set1_epi16(0x00FF));
    __m128i values =
        _mm_add_epi16(_mm_mullo_epi16(first, _mm_set1_epi16(10)), _mm_srli_epi16(digits, 8));
    if (append || verify) {
        const __m128i weighted =
            _mm_sad_epu8(_mm_add_epi8(digits, _mm_add_epi8(first, first)), _mm_setzero_si128());
        const auto sum = static_cast<unsigned>(
            _mm_cvtsi128_si32(_mm_add_epi32(weighted, _mm_srli_si128(weighted, 8))));
        // At most 16 * 27: x / 10 is x * 205 >> 11 below 1029. A multiplication, not the
        // division the compiler makes of `% 10` where it deems the code cold, as it does here.
        const unsigned remainder = sum - 10 * ((sum * 205) >> 11);
        if (verify && remainder != 0) {
            return nullptr;
        }
        if (append) {
            const unsigned check = remainder == 0 ? 0 : 10 - remainder;
            values = _mm_add_epi16(values,
                                   _mm_slli_si128(_mm_cvtsi32_si128(static_cast<int>(check)), 14));
        }
    }
    return PutLastLanes(Put(out, start), pairs, values, count / 2);
}
#endif

// A run of texts of `width` digits (a constant, or 0 for `width` as given).
template <RunCheck kCheck, std::size_t kWidth>
RunResult EncodeRunOf(const unsigned char* text, std::size_t width, std::size_t step,
                      std::size_t count, const CodeCharset& charset, CodeCharacter lineEnd,
                      char* out) noexcept {
    const std::size_t size = kWidth != 0 ? kWidth : width;
    // Held in locals: the stores through `end` may alias the charset, which would be read again
    // for every text. The stop code and the line end go out as one piece of up to four bytes.
    const CodeCharacter* const pairs = charset.pairs.data();
    const CodeCharacter start = charset[kStartCode];
    const Ending ending(charset, lineEnd);
    char* end = out;
    std::size_t n = 0;
    for (; n < count; ++n, text += step) {
        char* const stopAt = EncodeText<kCheck>(text, size, pairs, start, end, nullptr);
        if (stopAt == nullptr) {
            break;
        }
        end = ending.PutAt(stopAt);
    }
    return {n, static_cast<std::size_t>(end - out)};
}

// Where the next '\n' is in [at, end), or null. Lines of codes are short: sixteen bytes at a time
// with SSE2 (on every x86-64), else eight in a word, beat a call to memchr: in the word a byte
// equal to '\n' becomes zero, and the lowest zero byte is found exactly (the carries of the
// subtraction only run upwards).
const unsigned char* FindLineEnd(const unsigned char* at, const unsigned char* end) {
#if defined(__SSE2__)
    const __m128i newlines = _mm_set1_epi8('\n');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto found =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, newlines)));
        if (found != 0) {
            return at + std::countr_zero(found);
        }
    }
#endif
    constexpr Block kNewlines = '\n' * kEachByte;
    constexpr Block kHighs = 0x80 * kEachByte;
    for (; end - at >= 8; at += kBlockDigits) {
        const Block x = Load(at) ^ kNewlines;
        const Block zero = (x - kEachByte) & ~x & kHighs;
        if (zero != 0) {
            return at + std::countr_zero(zero) / 8;
        }
    }
    for (; at < end; ++at) {
        if (*at == '\n') {
            return at;
        }
    }
    return nullptr;
}

// One line's text by its width's rule: where its stop code goes, or null when the rule does not
// take it (kStop) or refuses it.
[[gnu::always_inline]] inline char* EncodeByRule(const unsigned char* text, std::size_t width,
                                                 WidthRule rule, const CodeCharacter* pairs,
                                                 CodeCharacter start, char* out,
                                                 char* checkDigit) noexcept {
    switch (rule) {
        case WidthRule::kStop:
            break;
        case WidthRule::kAsGiven:
            return EncodeText<RunCheck::kNone>(text, width, pairs, start, out, nullptr);
        case WidthRule::kAppend:
            return EncodeText<RunCheck::kAppend>(text, width, pairs, start, out, checkDigit);
        case WidthRule::kVerify:
            return EncodeText<RunCheck::kVerify>(text, width, pairs, start, out, nullptr);
        case WidthRule::kGtin14:
            if (width >= 8 && width <= 14) {
                return EncodeText<RunCheck::kVerify>(Gtin14Digits(text, width), 14, pairs, start,
                                                     out, nullptr);
            }
            break;
    }
    return nullptr;
}

// The same, with the widths of GTINs as constants (their loops unrolled); any other width, the
// same code with the width as given.
[[gnu::always_inline]] inline char* EncodeLineText(const unsigned char* text, std::size_t width,
                                                   WidthRule rule, const CodeCharacter* pairs,
                                                   CodeCharacter start, char* out,
                                                   char* checkDigit = nullptr) noexcept {
    switch (width) {
        case 13:
            return EncodeByRule(text, 13, rule, pairs, start, out, checkDigit);
        case 14:
            return EncodeByRule(text, 14, rule, pairs, start, out, checkDigit);
        default:
            return EncodeByRule(text, width, rule, pairs, start, out, checkDigit);
    }
}

}  // namespace

const CodeCharset kCodeBytes = MakeCodeCharset([](unsigned code) {
    return CodeCharacter{{static_cast<char>(code), '\0'}, 1};
});

char CheckDigit(std::string_view digits) noexcept {
    // Weight 3 on the rightmost digit: on the digits at even offsets when the count is odd.
    const auto* const text = reinterpret_cast<const unsigned char*>(digits.data());
    const std::size_t size = digits.size();
    const unsigned evenWeight = size % 2 != 0 ? 3 : 1;
    const unsigned oddWeight = 4 - evenWeight;
    std::uint64_t sum = 0;
    std::size_t i = 0;
    for (; i + kBlockDigits <= size; i += kBlockDigits) {
        sum += LaneSum(Lanes(Load(text + i) - kZeros, evenWeight, oddWeight));
    }
    if (i < size) {
        sum +=
            LaneSum(Lanes(LoadTail(text + size, size - i, size) - kZeros, evenWeight, oddWeight));
    }
    return static_cast<char>('0' + CheckValueOf(sum));
}

std::size_t EncodeDigits(std::string_view digits, const CodeCharset& charset, char* out,
                         char* checkDigit) noexcept {
    // Plain locals rather than the view: the stores through `out` may alias anything, and would
    // force the compiler to reload them.
    const auto* const text = reinterpret_cast<const unsigned char*>(digits.data());
    const std::size_t size = digits.size();
    const CodeCharacter* const pairs = charset.pairs.data();
    char* const stopAt =
        checkDigit != nullptr
            ? EncodeText<RunCheck::kAppend>(text, size, pairs, charset[kStartCode], out, checkDigit)
            : EncodeText<RunCheck::kNone>(text, size, pairs, charset[kStartCode], out, nullptr);
    return stopAt == nullptr ? 0 : static_cast<std::size_t>(Put(stopAt, charset[kStopCode]) - out);
}

RunResult EncodeRun(const char* texts, std::size_t width, std::size_t step, std::size_t count,
                    RunCheck check, const CodeCharset& charset, CodeCharacter lineEnd,
                    char* out) noexcept {
    const auto* const text = reinterpret_cast<const unsigned char*>(texts);
    // The widths of ITF-14 and of GTINs get the width as a constant; any other, the same loop.
    switch (check) {
        case RunCheck::kAppend:
            return width == 13 ? EncodeRunOf<RunCheck::kAppend, 13>(text, width, step, count,
                                                                    charset, lineEnd, out)
                               : EncodeRunOf<RunCheck::kAppend, 0>(text, width, step, count,
                                                                   charset, lineEnd, out);
        case RunCheck::kVerify:
            return width == 14 ? EncodeRunOf<RunCheck::kVerify, 14>(text, width, step, count,
                                                                    charset, lineEnd, out)
                               : EncodeRunOf<RunCheck::kVerify, 0>(text, width, step, count,
                                                                   charset, lineEnd, out);
        case RunCheck::kNone:
            break;
    }
    switch (width) {
        case 12:
            return EncodeRunOf<RunCheck::kNone, 12>(text, width, step, count, charset, lineEnd,
                                                    out);
        case 14:
            return EncodeRunOf<RunCheck::kNone, 14>(text, width, step, count, charset, lineEnd,
                                                    out);
        default:
            return EncodeRunOf<RunCheck::kNone, 0>(text, width, step, count, charset, lineEnd, out);
    }
}

LinesResult EncodeLines(const char* lines, std::size_t size, const WidthRules& rules,
                        const CodeCharset& charset, CodeCharacter lineEnd, char* out,
                        std::size_t room) noexcept {
    const auto* const begin = reinterpret_cast<const unsigned char*>(lines);
    const unsigned char* const end = begin + size;
    // Held in locals, as in EncodeRunOf: the stores through `at` may alias the charset.
    const CodeCharacter* const pairs = charset.pairs.data();
    const CodeCharacter start = charset[kStartCode];
    const Ending ending(charset, lineEnd);
    constexpr std::size_t kLineRoom = 2 * CodeLength(kMaxRunWidth + 1) + 4;
    char* at = out;
    char* const last = room >= kLineRoom ? out + (room - kLineRoom) : nullptr;
    const unsigned char* text = begin;
    std::size_t count = 0;
    for (; at <= last; ++count) {
        const unsigned char* const lf = FindLineEnd(text, end);
        if (lf == nullptr) {
            break;
        }
        // A CR before the LF is the line end's, not the text's.
        const std::size_t width =
            static_cast<std::size_t>(lf - text) - (lf > text && lf[-1] == '\r' ? 1 : 0);
        if (width > kMaxRunWidth) {
            break;
        }
        char* stopAt = nullptr;
#if defined(__SSE2__) && defined(__x86_64__)
        // The 16 bytes before the text's end are the block's from the first such texts on.
        if (width <= kShortTextDigits &&
            static_cast<std::size_t>(text - begin) + width >= kShortTextDigits) {
            stopAt = EncodeShortText(text + width, width, rules[width], pairs, start, at);
        }
#endif
        if (stopAt == nullptr) {
            stopAt = EncodeLineText(text, width, rules[width], pairs, start, at);
        }
        if (stopAt == nullptr) {
            break;
        }
        at = ending.PutAt(stopAt);
        text = lf + 1;
    }
    return {count, static_cast<std::size_t>(text - begin), static_cast<std::size_t>(at - out)};
}

std::size_t EncodeByWidth(std::string_view text, const WidthRules& rules,
                          const CodeCharset& charset, char* out, char* checkDigit) noexcept {
    const std::size_t width = text.size();
    if (width > kMaxRunWidth) {
        return 0;
    }
    char* const stopAt =
        EncodeLineText(reinterpret_cast<const unsigned char*>(text.data()), width, rules[width],
                       charset.pairs.data(), charset[kStartCode], out, checkDigit);
    return stopAt == nullptr ? 0 : static_cast<std::size_t>(Put(stopAt, charset[kStopCode]) - out);
}

std::size_t EncodeDigits(std::string_view digits, char* out) noexcept {
    return EncodeDigits(digits, kCodeBytes, out, nullptr);
}

std::string EncodeITF(std::string& chaine, bool key) {
    if (chaine.empty() || !std::all_of(chaine.begin(), chaine.end(), IsDigit)) {
        return {};
    }
    if (key) {
        chaine.push_back(CheckDigit(chaine));
    }
    std::string code(2 * CodeLength(chaine.size()), '\0');
    code.resize(EncodeDigits(chaine, code.data()));
    return code;
}

}  // namespace itf
