#include "itf_encoder.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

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
    for (std::size_t j = 0; j < count; ++j, pairValues >>= 16) {
        end = Put(end, pairs[pairValues & 0xFF]);
    }
    return end;
}

// The encoder's core, for EncodeDigits and EncodeRun: inlined into each, so that a run of texts of
// one width gets it with the width a constant and no call per text. Writes `start` and the pairs,
// and returns where the stop code goes, or null for a refused text. kVerify takes an even number
// of digits whose last is the check digit of those before it.
template <RunCheck kCheck>
[[gnu::always_inline]] inline char* EncodeText(const unsigned char* text, std::size_t size,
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
        const Block block = Load(text + i);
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
        const Block block = LoadTail(text + size, rest, size);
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
        const unsigned last = text[size - 1] - '0';
        if (CheckValueOf(weightedSum - last) != last) {
            return nullptr;
        }
    }
    return end;
}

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
    const CodeCharacter stop = charset[kStopCode];
    char ending[4] = {stop.bytes[0], stop.bytes[1]};
    std::memcpy(ending + stop.length, lineEnd.bytes, sizeof lineEnd.bytes);
    const std::size_t endingLength = stop.length + lineEnd.length;
    char* end = out;
    std::size_t n = 0;
    for (; n < count; ++n, text += step) {
        char* const stopAt = EncodeText<kCheck>(text, size, pairs, start, end, nullptr);
        if (stopAt == nullptr) {
            break;
        }
        std::memcpy(stopAt, ending, sizeof ending);
        end = stopAt + endingLength;
    }
    return {n, static_cast<std::size_t>(end - out)};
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
