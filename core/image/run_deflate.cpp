#include "run_deflate.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace itf {
namespace {

// What zlib's deflate works with (deflate.h, trees.c): the alphabets, the heap the trees are
// built in, the bits of the lengths, and its symbol buffer of 2^15 - 1 symbols a block.
constexpr int kLiterals = 256;
constexpr int kEndOfBlock = 256;
constexpr int kLengthCodes = 29;
constexpr int kLCodes = kLiterals + 1 + kLengthCodes;  // 286
constexpr int kDCodes = 30;
constexpr int kBlCodes = 19;
constexpr int kHeapSize = 2 * kLCodes + 1;
constexpr int kMaxBits = 15;
constexpr int kMaxBlBits = 7;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr std::size_t kBlockSymbols = (1u << 15) - 1;
constexpr std::uint32_t kAdlerBase = 65521;
constexpr int kRep3To6 = 16, kRepZero3To10 = 17, kRepZero11To138 = 18;

constexpr int kExtraLengthBits[kLengthCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                                2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr int kExtraBlBits[kBlCodes] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 3, 7};
constexpr int kBlOrder[kBlCodes] = {16, 17, 18, 0, 8,  7, 9,  6, 10, 5,
                                    11, 4,  12, 3, 13, 2, 14, 1, 15};

unsigned Reverse(unsigned code, int bits) {
    unsigned r = 0;
    for (int i = 0; i < bits; ++i, code >>= 1) r = (r << 1) | (code & 1);
    return r;
}

// The length code (0-28) of each match length less 3, and the first length of each code.
struct LengthTables {
    std::uint8_t code[256]{};
    int base[kLengthCodes]{};
    LengthTables() {
        int length = 0;
        for (int c = 0; c < kLengthCodes - 1; ++c) {
            base[c] = length;
            for (int n = 0; n < (1 << kExtraLengthBits[c]); ++n)
                code[length++] = static_cast<std::uint8_t>(c);
        }
        // Length 258 (255 here) has a code of its own.
        code[255] = kLengthCodes - 1;
        base[kLengthCodes - 1] = 255;
    }
};
const LengthTables& Lengths() {
    static const LengthTables tables;
    return tables;
}

// A Huffman tree as trees.c keeps it: for every node (leaves first), its count, code, length
// and parent.
struct Tree {
    std::uint32_t freq[kHeapSize]{};
    std::uint16_t code[kHeapSize]{};
    std::uint16_t len[kHeapSize]{};
    int dad[kHeapSize]{};
};

// The fixed codes: lengths of the literal and length alphabet, and five bits a distance.
struct FixedTrees {
    Tree literal, distance;
    FixedTrees() {
        int count[kMaxBits + 1]{};
        for (int n = 0; n < 288; ++n) {
            literal.len[n] = n < 144 ? 8 : n < 256 ? 9 : n < 280 ? 7 : 8;
            ++count[literal.len[n]];
        }
        unsigned next[kMaxBits + 1]{};
        for (unsigned bits = 1, code = 0; bits <= kMaxBits; ++bits) {
            code = (code + static_cast<unsigned>(count[bits - 1])) << 1;
            next[bits] = code;
        }
        for (int n = 0; n < 288; ++n)
            literal.code[n] =
                static_cast<std::uint16_t>(Reverse(next[literal.len[n]]++, literal.len[n]));
        for (int n = 0; n < kDCodes; ++n) {
            distance.len[n] = 5;
            distance.code[n] = static_cast<std::uint16_t>(Reverse(static_cast<unsigned>(n), 5));
        }
    }
};
const FixedTrees& Fixed() {
    static const FixedTrees trees;
    return trees;
}

// Walks the code lengths of `t` up to `maxCode` as deflate sends them (scan_tree and send_tree
// share this): each length alone, or a repeat of the last length or of zeros with its count in
// extra bits; calls emit(symbol, extra, extraBits) for each. The lengths end with a guard after
// maxCode.
template <typename Emit>
void ForEachLengthSymbol(const Tree& t, int maxCode, Emit emit) {
    int prevLen = -1, nextLen = t.len[0], count = 0, maxCount = 7, minCount = 4;
    if (nextLen == 0) {
        maxCount = 138;
        minCount = 3;
    }
    for (int n = 0; n <= maxCode; ++n) {
        const int curLen = nextLen;
        nextLen = t.len[n + 1];
        if (++count < maxCount && curLen == nextLen)
            continue;
        if (count < minCount) {
            do {
                emit(curLen, 0, 0);
            } while (--count != 0);
        } else if (curLen != 0) {
            if (curLen != prevLen) {
                emit(curLen, 0, 0);
                --count;
            }
            emit(kRep3To6, count - 3, 2);
        } else if (count <= 10) {
            emit(kRepZero3To10, count - 3, 3);
        } else {
            emit(kRepZero11To138, count - 11, 7);
        }
        count = 0;
        prevLen = curLen;
        if (nextLen == 0) {
            maxCount = 138;
            minCount = 3;
        } else if (curLen == nextLen) {
            maxCount = 6;
            minCount = 3;
        } else {
            maxCount = 7;
            minCount = 4;
        }
    }
}

// How one block's codes are built, step for step as trees.c does (build_tree, gen_bitlen,
// gen_codes, scan_tree, build_bl_tree), so that the lengths, ties included, come out the same.
class BlockTrees {
  public:
    Tree literal, distance, lengths;
    int literalMax = 0, distanceMax = 0, blMax = 0;
    unsigned long optLen = 0, staticLen = 0;

    void Build() {
        literalMax = BuildTree(literal, &Fixed().literal, kExtraLengthBits, kLiterals + 1, kLCodes,
                               kMaxBits);
        distanceMax = BuildTree(distance, &Fixed().distance, nullptr, 0, kDCodes, kMaxBits);
        ScanTree(literal, literalMax);
        ScanTree(distance, distanceMax);
        BuildTree(lengths, nullptr, kExtraBlBits, 0, kBlCodes, kMaxBlBits);
        for (blMax = kBlCodes - 1; blMax >= 3; --blMax) {
            if (lengths.len[static_cast<std::size_t>(kBlOrder[static_cast<std::size_t>(blMax)])] !=
                0)
                break;
        }
        optLen += 3 * (static_cast<unsigned long>(blMax) + 1) + 5 + 5 + 4;
    }

  private:
    bool Smaller(const Tree& t, int n, int m) const {
        return t.freq[n] < t.freq[m] || (t.freq[n] == t.freq[m] && depth_[n] <= depth_[m]);
    }
    void DownHeap(const Tree& t, int k) {
        const int v = heap_[k];
        int j = k << 1;
        while (j <= heapLen_) {
            if (j < heapLen_ && Smaller(t, heap_[j + 1], heap_[j]))
                ++j;
            if (Smaller(t, v, heap_[j]))
                break;
            heap_[k] = heap_[j];
            k = j;
            j <<= 1;
        }
        heap_[k] = v;
    }

    int BuildTree(Tree& t, const Tree* fixed, const int* extra, int extraBase, int elems,
                  int maxLength) {
        heapLen_ = 0;
        heapMax_ = kHeapSize;
        int maxCode = -1;
        for (int n = 0; n < elems; ++n) {
            if (t.freq[n] != 0) {
                heap_[++heapLen_] = maxCode = n;
                depth_[n] = 0;
            } else {
                t.len[n] = 0;
            }
        }
        // At least two codes, so that one bit is sent even for one symbol.
        while (heapLen_ < 2) {
            const int node = heap_[++heapLen_] = maxCode < 2 ? ++maxCode : 0;
            t.freq[node] = 1;
            depth_[node] = 0;
            --optLen;
            if (fixed)
                staticLen -= fixed->len[node];
        }
        for (int n = heapLen_ / 2; n >= 1; --n) DownHeap(t, n);
        int node = elems;
        do {
            const int n = heap_[1];
            heap_[1] = heap_[heapLen_--];
            DownHeap(t, 1);
            const int m = heap_[1];
            heap_[--heapMax_] = n;
            heap_[--heapMax_] = m;
            t.freq[node] = t.freq[n] + t.freq[m];
            depth_[node] = static_cast<std::uint8_t>(std::max(depth_[n], depth_[m]) + 1);
            t.dad[n] = t.dad[m] = node;
            heap_[1] = node++;
            DownHeap(t, 1);
        } while (heapLen_ >= 2);
        heap_[--heapMax_] = heap_[1];
        BitLengths(t, fixed, extra, extraBase, maxCode, maxLength);
        Codes(t, maxCode);
        return maxCode;
    }

    void BitLengths(Tree& t, const Tree* fixed, const int* extra, int extraBase, int maxCode,
                    int maxLength) {
        std::fill(std::begin(count_), std::end(count_), 0);
        t.len[heap_[heapMax_]] = 0;
        int overflow = 0;
        int h = heapMax_ + 1;
        for (; h < kHeapSize; ++h) {
            const int n = heap_[h];
            int bits = t.len[t.dad[n]] + 1;
            if (bits > maxLength) {
                bits = maxLength;
                ++overflow;
            }
            t.len[n] = static_cast<std::uint16_t>(bits);
            if (n > maxCode)
                continue;
            ++count_[bits];
            const int xbits = extra && n >= extraBase ? extra[n - extraBase] : 0;
            optLen += static_cast<unsigned long>(t.freq[n]) * static_cast<unsigned>(bits + xbits);
            if (fixed)
                staticLen += static_cast<unsigned long>(t.freq[n]) *
                             static_cast<unsigned>(fixed->len[n] + xbits);
        }
        if (overflow == 0)
            return;
        do {
            int bits = maxLength - 1;
            while (count_[bits] == 0) --bits;
            --count_[bits];
            count_[bits + 1] += 2;
            --count_[maxLength];
            overflow -= 2;
        } while (overflow > 0);
        for (int bits = maxLength; bits != 0; --bits) {
            int n = count_[bits];
            while (n != 0) {
                const int m = heap_[--h];
                if (m > maxCode)
                    continue;
                if (t.len[m] != bits) {
                    optLen += (static_cast<unsigned long>(bits) - t.len[m]) * t.freq[m];
                    t.len[m] = static_cast<std::uint16_t>(bits);
                }
                --n;
            }
        }
    }

    void Codes(Tree& t, int maxCode) {
        unsigned next[kMaxBits + 1]{};
        for (unsigned bits = 1, code = 0; bits <= kMaxBits; ++bits) {
            code = (code + static_cast<unsigned>(count_[bits - 1])) << 1;
            next[bits] = code;
        }
        for (int n = 0; n <= maxCode; ++n) {
            const int len = t.len[n];
            if (len != 0)
                t.code[n] = static_cast<std::uint16_t>(Reverse(next[len]++, len));
        }
    }

    void ScanTree(Tree& t, int maxCode) {
        t.len[maxCode + 1] = 0xFFFF;  // guard
        ForEachLengthSymbol(t, maxCode, [&](int symbol, int, int) { ++lengths.freq[symbol]; });
    }

    int heap_[kHeapSize + 1]{};
    std::uint8_t depth_[kHeapSize]{};
    int count_[kMaxBits + 1]{};
    int heapLen_ = 0, heapMax_ = 0;
};

}  // namespace

void RunDeflate::PutBits(std::uint32_t value, int bits) {
    bits_ |= static_cast<std::uint64_t>(value) << bitCount_;
    bitCount_ += bits;
    if (bitCount_ >= 32) {
        char bytes[4];
        for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((bits_ >> (8 * i)) & 0xFF);
        out_->append(bytes, 4);
        bits_ >>= 32;
        bitCount_ -= 32;
    }
}

void RunDeflate::Start(std::string& out) {
    out_ = &out;
    bits_ = 0;
    bitCount_ = 0;
    symbols_.clear();
    symbols_.reserve(kBlockSymbols);
    last_ = -1;
    run_ = 0;
    a_ = 1;
    unreduced_ = 0;
    b_ = 0;
    // Deflate with a 32 KiB window; the level bits 0, as zlib sets them for Z_RLE.
    out += '\x78';
    out += '\x01';
}

void RunDeflate::Reduce() {
    a_ %= kAdlerBase;
    b_ %= kAdlerBase;
    unreduced_ = 0;
}

void RunDeflate::Sum(std::uint8_t value, std::size_t count) {
    Reduce();
    // `count` bytes of `value`: a grows by count * value, b by count * a + value *
    // count(count+1)/2.
    const std::uint64_t n = count % kAdlerBase;
    const std::uint64_t pairs = (static_cast<std::uint64_t>(count) * (count + 1) / 2) % kAdlerBase;
    b_ = (b_ + n * a_ + value * pairs) % kAdlerBase;
    a_ = (a_ + n * value) % kAdlerBase;
}

void RunDeflate::Symbol(std::uint16_t symbol) {
    symbols_.push_back(symbol);
    if (symbols_.size() == kBlockSymbols)
        FlushBlock(false);
}

void RunDeflate::Literal(std::uint8_t value) {
    if (run_ != 0)
        EndRun();
    Symbol(value);
    last_ = value;
}

// The bytes that repeat the last one, as matches at distance 1 (one or two left as literals).
void RunDeflate::EndRun() {
    for (; run_ >= kMaxMatch; run_ -= kMaxMatch) Symbol(256 + kMaxMatch);
    if (run_ >= kMinMatch) {
        Symbol(static_cast<std::uint16_t>(256 + run_));
    } else {
        for (; run_ > 0; --run_) Symbol(static_cast<std::uint16_t>(last_));
    }
    run_ = 0;
}

void RunDeflate::Add(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 0;
    while (i < size) {
        const std::uint8_t value = data[i];
        if (value != last_) {
            Literal(value);
            // The sums are reduced now and then: a stays under 2^40, b under 2^60.
            a_ += value;
            b_ += a_;
            if (++unreduced_ == kReduceEvery)
                Reduce();
            ++i;
            continue;
        }
        // A run of the last byte, found eight bytes at a time.
        const std::uint64_t eight = 0x0101010101010101u * value;
        std::size_t end = i;
        for (std::uint64_t word; end + 8 <= size; end += 8) {
            std::memcpy(&word, data + end, 8);
            if (word != eight)
                break;
        }
        while (end < size && data[end] == value) ++end;
        run_ += end - i;
        Sum(value, end - i);
        i = end;
    }
}

void RunDeflate::AddRun(std::uint8_t value, std::size_t count) {
    if (count == 0)
        return;
    if (value != last_) {
        Literal(value);
        Sum(value, 1);
        --count;
    }
    run_ += count;
    Sum(value, count);
}

void RunDeflate::Finish() {
    EndRun();
    FlushBlock(true);
    if (bitCount_ > 0) {
        for (; bitCount_ > 0; bitCount_ -= 8, bits_ >>= 8) *out_ += static_cast<char>(bits_ & 0xFF);
    }
    bits_ = 0;
    bitCount_ = 0;
    Reduce();
    const auto adler = static_cast<std::uint32_t>((b_ << 16) | a_);
    for (int shift = 24; shift >= 0; shift -= 8)
        *out_ += static_cast<char>((adler >> shift) & 0xFF);
}

// One block: its codes built, the shorter of them and the fixed ones chosen, its symbols sent.
void RunDeflate::FlushBlock(bool last) {
    const LengthTables& lengthTables = Lengths();
    BlockTrees trees;
    trees.literal.freq[kEndOfBlock] = 1;
    for (const std::uint16_t s : symbols_) {
        if (s < kLiterals) {
            ++trees.literal.freq[s];
        } else {
            ++trees.literal.freq[kLiterals + 1 + lengthTables.code[s - 256 - kMinMatch]];
            ++trees.distance.freq[0];
        }
    }
    trees.Build();
    const unsigned long optBytes = (trees.optLen + 3 + 7) >> 3;
    const unsigned long staticBytes = (trees.staticLen + 3 + 7) >> 3;
    // zlib would store a block that does not compress (raw bytes, which a run of these pictures
    // never is); its codes are sent instead.
    const bool fixed = staticBytes <= optBytes;
    const Tree& literal = fixed ? Fixed().literal : trees.literal;
    const Tree& distance = fixed ? Fixed().distance : trees.distance;
    PutBits((fixed ? 1u : 2u) << 1 | (last ? 1u : 0u), 3);
    if (!fixed) {
        const int lcodes = trees.literalMax + 1, dcodes = trees.distanceMax + 1,
                  blcodes = trees.blMax + 1;
        PutBits(static_cast<std::uint32_t>(lcodes - 257), 5);
        PutBits(static_cast<std::uint32_t>(dcodes - 1), 5);
        PutBits(static_cast<std::uint32_t>(blcodes - 4), 4);
        for (int rank = 0; rank < blcodes; ++rank)
            PutBits(trees.lengths
                        .len[static_cast<std::size_t>(kBlOrder[static_cast<std::size_t>(rank)])],
                    3);
        const auto sendTree = [&](const Tree& t, int maxCode) {
            const Tree& bl = trees.lengths;
            ForEachLengthSymbol(t, maxCode, [&](int symbol, int extra, int extraBits) {
                PutBits(bl.code[symbol], bl.len[symbol]);
                if (extraBits != 0)
                    PutBits(static_cast<std::uint32_t>(extra), extraBits);
            });
        };
        sendTree(trees.literal, lcodes - 1);
        sendTree(trees.distance, dcodes - 1);
    }
    // Each symbol's bits as one piece: a literal's code, or a length's code, its extra bits and
    // the distance's code together (at most 15 + 5 + 5 bits, so that with fewer than 32 bits
    // waiting they fit in 64).
    std::uint64_t pieces[256 + kMaxMatch + 1]{};
    for (int c = 0; c < kLiterals; ++c)
        pieces[static_cast<std::size_t>(c)] =
            literal.code[c] | static_cast<std::uint64_t>(literal.len[c]) << 48;
    for (int length = kMinMatch; length <= kMaxMatch; ++length) {
        const int code = lengthTables.code[static_cast<std::size_t>(length - kMinMatch)];
        const int extraBits = kExtraLengthBits[static_cast<std::size_t>(code)];
        const int codeBits = literal.len[kLiterals + 1 + code];
        // A length without a code in this block (0, or the guard past the last code) never comes.
        if (codeBits == 0 || codeBits > kMaxBits)
            continue;
        const std::uint64_t extra = static_cast<std::uint64_t>(
            length - kMinMatch - lengthTables.base[static_cast<std::size_t>(code)]);
        const std::uint64_t bits = literal.code[kLiterals + 1 + code] | extra << codeBits |
                                   static_cast<std::uint64_t>(distance.code[0])
                                       << (codeBits + extraBits);
        pieces[static_cast<std::size_t>(256 + length)] =
            bits | static_cast<std::uint64_t>(codeBits + extraBits + distance.len[0]) << 48;
    }
    std::uint64_t buffer = bits_;
    int count = bitCount_;
    for (const std::uint16_t s : symbols_) {
        const std::uint64_t piece = pieces[s];
        buffer |= (piece & 0xFFFFFFFFFFFFu) << count;
        count += static_cast<int>(piece >> 48);
        if (count >= 32) {
            char bytes[4];
            for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>((buffer >> (8 * i)) & 0xFF);
            out_->append(bytes, 4);
            buffer >>= 32;
            count -= 32;
        }
    }
    bits_ = buffer;
    bitCount_ = count;
    PutBits(literal.code[kEndOfBlock], literal.len[kEndOfBlock]);
    symbols_.clear();
}

}  // namespace itf
