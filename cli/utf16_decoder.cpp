/*
 * Sits between a raw byte source and its reader. The first Read settles the encoding from at most
 * two bytes; after that plain bytes pass straight through, while UTF-16 goes from units_ through
 * Decode into ready_, from which HandOut copies. The Begin_ and End_ positions and highSurrogate_
 * persist between calls, so a character may be split across raw reads or across calls of Read.
 */
#include "utf16_decoder.h"

#include <algorithm>
#include <cstring>

#include "utf8.h"

namespace itfcode {
namespace {

constexpr std::size_t kUnitBytes = std::size_t{64} << 10;
constexpr char32_t kReplacement = 0xFFFD;

}  // namespace

Utf16Decoder::Utf16Decoder(LineReader::ReadFn raw, bool assumeUtf16)
    : raw_(std::move(raw)), assumeUtf16_(assumeUtf16), units_(kUnitBytes) {}

std::ptrdiff_t Utf16Decoder::Read(char* buffer, std::size_t size) {
    switch (kind_) {
        case Kind::kBytes:
            // The bytes Detect took must go out before raw_ is asked for more, or the stream would
            // lose its start.
            if (readyBegin_ < ready_.size())
                return HandOut(buffer, size);
            return raw_(buffer, size);
        case Kind::kUnknown:
            return Detect(buffer, size);
        case Kind::kLittleEndian:
        case Kind::kBigEndian:
            break;
    }
    // Text decoded before a read error is handed out first; the error is reported once ready_ is
    // used up.
    if (!Decode(size) && readyBegin_ == ready_.size())
        return -1;
    return HandOut(buffer, size);
}

// The first bytes tell: FF FE or FE FF is UTF-16's mark; anything else is left as it came.
std::ptrdiff_t Utf16Decoder::Detect(char* buffer, std::size_t size) {
    char first[2];
    // One byte is enough to rule out a mark in most streams, so a second is asked for just when it
    // matters. On an end or error here kind_ stays kUnknown.
    std::ptrdiff_t n = raw_(first, 1);
    if (n <= 0)
        return n;
    const auto lead = static_cast<unsigned char>(first[0]);
    std::size_t have = 1;
    if (lead == 0xFF || lead == 0xFE || assumeUtf16_) {
        n = raw_(first + 1, 1);
        if (n < 0)
            return n;
        have += static_cast<std::size_t>(n);
    }
    const auto second = have == 2 ? static_cast<unsigned char>(first[1]) : 0u;
    if (lead == 0xFF && second == 0xFE) {
        kind_ = Kind::kLittleEndian;
    } else if (lead == 0xFE && second == 0xFF) {
        kind_ = Kind::kBigEndian;
    } else if (assumeUtf16_) {
        kind_ = Kind::kLittleEndian;
        std::memcpy(units_.data(), first, have);  // the first unit, not a mark
        unitsBegin_ = 0;
        unitsEnd_ = have;
    } else {
        kind_ = Kind::kBytes;
        ready_.assign(first, have);
        return HandOut(buffer, size);
    }
    // Read comes back with kind_ settled, so it goes to Decode and not here again.
    ready_ = "\xEF\xBB\xBF";
    return Read(buffer, size);
}

bool Utf16Decoder::Decode(std::size_t size) {
    if (readyBegin_ == ready_.size()) {
        ready_.clear();
        readyBegin_ = 0;
    }
    // The last character may take ready_ past `size`; the surplus waits for the next Read.
    while (ready_.size() - readyBegin_ < size && !atEnd_) {
        if (unitsEnd_ - unitsBegin_ < 2) {
            // Keep the odd byte, fill up behind it.
            const std::size_t left = unitsEnd_ - unitsBegin_;
            std::memmove(units_.data(), units_.data() + unitsBegin_, left);
            unitsBegin_ = 0;
            unitsEnd_ = left;
            const std::ptrdiff_t n = raw_(units_.data() + left, units_.size() - left);
            if (n > 0) {
                unitsEnd_ += static_cast<std::size_t>(n);
                continue;
            }
            // atEnd_ stays set, so raw_ is not called again. A waiting high surrogate and an odd
            // byte are separate losses and give two U+FFFD.
            atEnd_ = true;
            failed_ = n < 0;
            if (highSurrogate_ != 0)
                itf::AppendUtf8(ready_, kReplacement);
            if (left != 0)
                itf::AppendUtf8(ready_, kReplacement);
            highSurrogate_ = 0;
            break;
        }
        const auto* u = reinterpret_cast<const unsigned char*>(units_.data() + unitsBegin_);
        const char32_t first = u[0];
        const char32_t second = u[1];
        const char32_t unit =
            kind_ == Kind::kLittleEndian ? first | (second << 8) : (first << 8) | second;
        unitsBegin_ += 2;
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool low = unit >= 0xDC00 && unit <= 0xDFFF;
        if (highSurrogate_ != 0) {
            if (low) {
                // D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
                itf::AppendUtf8(ready_,
                                0x10000 + ((highSurrogate_ - 0xD800) << 10) + (unit - 0xDC00));
                highSurrogate_ = 0;
                continue;
            }
            // The unit that broke the pair is still handled below: D83D 0041 gives U+FFFD and then
            // "A", and a second high surrogate starts a new wait.
            itf::AppendUtf8(ready_, kReplacement);
            highSurrogate_ = 0;
        }
        if (high) {
            highSurrogate_ = unit;
        } else {
            itf::AppendUtf8(ready_, low ? kReplacement : unit);
        }
    }
    return !failed_;
}

std::ptrdiff_t Utf16Decoder::HandOut(char* buffer, std::size_t size) {
    const std::size_t n = std::min(size, ready_.size() - readyBegin_);
    std::memcpy(buffer, ready_.data() + readyBegin_, n);
    readyBegin_ += n;
    return static_cast<std::ptrdiff_t>(n);
}

}  // namespace itfcode
