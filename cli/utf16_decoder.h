// Reads input that may be UTF-16 (Excel's "Unicode text", Notepad's "Unicode"): a stream that
// begins with a UTF-16 byte-order mark, little- or big-endian, is handed on as UTF-8, its mark as
// UTF-8's; any other stream is handed on as it is. A lone surrogate, or an odd byte at the end,
// becomes U+FFFD.
#pragma once

#include <cstddef>
#include <string>

#include "line_reader.h"
#include "page_buffer.h"

namespace itfcode {

class Utf16Decoder {
  public:
    // `assumeUtf16`: a stream without a mark is UTF-16 little-endian (--input-encoding utf-16),
    // and is handed on with UTF-8's mark all the same.
    explicit Utf16Decoder(LineReader::ReadFn raw, bool assumeUtf16 = false);

    // As LineReader::ReadFn: up to `size` bytes, 0 at the end, negative on a read error.
    std::ptrdiff_t Read(char* buffer, std::size_t size);
    // Known after the first Read: the stream is UTF-16 and handed on converted.
    bool IsUtf16() const { return kind_ == Kind::kLittleEndian || kind_ == Kind::kBigEndian; }

  private:
    enum class Kind { kUnknown, kBytes, kLittleEndian, kBigEndian };

    std::ptrdiff_t Detect(char* buffer, std::size_t size);
    // Decodes units until `ready_` holds `size` bytes or the input ends; false on a read error.
    bool Decode(std::size_t size);
    std::ptrdiff_t HandOut(char* buffer, std::size_t size);

    LineReader::ReadFn raw_;
    Kind kind_ = Kind::kUnknown;
    bool assumeUtf16_;
    PageBuffer units_;
    std::size_t unitsBegin_ = 0;
    std::size_t unitsEnd_ = 0;
    char32_t highSurrogate_ = 0;  // waiting for its low half
    bool atEnd_ = false;
    bool failed_ = false;
    std::string ready_;  // decoded, not handed out yet
    std::size_t readyBegin_ = 0;
};

}  // namespace itfcode
