// A zlib stream (RFC 1950, 1951) as zlib's deflate writes it with the run-length strategy (Z_RLE,
// the default memory level), bit for bit: each byte is a literal, or repeats the one before it as
// a match at distance 1; blocks of 32,767 symbols, each with the Huffman codes zlib builds for
// it, or its fixed codes when they are shorter. Made here because zlib reads every byte of a run
// again: a run handed over as one (AddRun) costs the same at any length, so the rows of a picture
// that repeat the row above, which PNG's Up filter turns into zeros, take no time by their size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace itf {

class RunDeflate {
  public:
    // Starts a stream at the end of `out`, which it is appended to until Finish.
    void Start(std::string& out);
    // The next `size` bytes of the data.
    void Add(const std::uint8_t* data, std::size_t size);
    // The next `count` bytes of the data, all `value`.
    void AddRun(std::uint8_t value, std::size_t count);
    // Ends the stream: the last block and the Adler-32 of the data.
    void Finish();

  private:
    void Literal(std::uint8_t value);
    void EndRun();
    void Symbol(std::uint16_t symbol);
    void FlushBlock(bool last);
    void Sum(std::uint8_t value, std::size_t count);
    void PutBits(std::uint32_t value, int bits);

    std::string* out_ = nullptr;
    std::uint64_t bits_ = 0;  // bits not yet in out_, from the least significant
    int bitCount_ = 0;
    // The block's symbols: literals 0-255, and matches as 256 + their length (3-258).
    std::vector<std::uint16_t> symbols_;
    int last_ = -1;        // the last byte of the data, none at the start
    std::size_t run_ = 0;  // bytes after the last symbol that repeat it
    void Reduce();
    static constexpr unsigned kReduceEvery = 1u << 20;
    std::uint64_t a_ = 1, b_ = 0;  // Adler-32, reduced modulo 65521 every kReduceEvery bytes
    unsigned unreduced_ = 0;
};

}  // namespace itf
