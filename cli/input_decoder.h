// The input's encoding, read as UTF-8 for the line reader: UTF-16 (by its byte-order mark, or
// when told) through Utf16Decoder, cp1252 converted, UTF-8 as it is. With kAuto a byte-order
// mark says it; otherwise the first bytes that are not ASCII do: valid UTF-8 there makes the
// input UTF-8, anything else cp1252 (the first read fills a whole block, so that this is seen
// within the first 128 KiB whenever it can be, before a CSV's first row is written).
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "line_reader.h"
#include "output_encoding.h"
#include "utf16_decoder.h"

namespace itfcode {

class InputDecoder {
  public:
    // What the input is, as far as read: kAscii while nothing else has come.
    enum class Found { kAscii, kUtf8, kUtf16, kCp1252 };

    // `fillFirstBlock`: the first read waits for a whole block (not for a person at a terminal).
    InputDecoder(LineReader::ReadFn raw, InputEncoding encoding, bool fillFirstBlock);

    // As LineReader::ReadFn: up to `size` bytes of UTF-8, 0 at the end, negative on a read error.
    std::ptrdiff_t Read(char* buffer, std::size_t size);

    // The lines handed out so far by the reader of the blocks (a LineReader's, at each read),
    // for the line that Cp1252Line() names; without it the line ends are counted here.
    void CountLinesWith(std::function<std::size_t()> linesHandedOut) {
        linesHandedOut_ = std::move(linesHandedOut);
    }

    Found Kind() const { return found_; }
    // With kAuto, the line that made the input cp1252 (its first byte that is not UTF-8), else 0.
    std::size_t Cp1252Line() const { return cp1252Line_; }

  private:
    std::ptrdiff_t Source(char* buffer, std::size_t size);
    std::ptrdiff_t Detect(char* buffer, std::size_t size);
    std::ptrdiff_t ReadCp1252(char* buffer, std::size_t size);

    LineReader::ReadFn raw_;
    std::optional<Utf16Decoder> utf16_;
    bool fillFirstBlock_;
    bool first_ = true;
    Found found_ = Found::kAscii;
    bool decided_ = false;
    std::function<std::size_t()> linesHandedOut_;
    std::size_t lines_ = 0;  // line ends handed out while undecided, without linesHandedOut_
    std::size_t cp1252Line_ = 0;
    std::string peek_;  // read past a block to judge its first sequence, not handed out yet
    std::size_t peekBegin_ = 0;
    std::string raw1252_;  // cp1252 bytes read, not converted yet
    std::size_t raw1252Begin_ = 0;
    std::string ready_;  // converted, not handed out yet
    std::size_t readyBegin_ = 0;
};

}  // namespace itfcode
