#include "input_decoder.h"

#include <algorithm>
#include <cstring>

#include "cp1252.h"

namespace itfcode {
namespace {

// cp1252 bytes converted at a time; each takes at most three bytes of UTF-8.
constexpr std::size_t kCp1252Chunk = std::size_t{16} << 10;

}  // namespace

InputDecoder::InputDecoder(LineReader::ReadFn raw, InputEncoding encoding, bool fillFirstBlock)
    : raw_(std::move(raw)), fillFirstBlock_(fillFirstBlock) {
    switch (encoding) {
        case InputEncoding::kAuto:
            utf16_.emplace([this](char* b, std::size_t n) { return raw_(b, n); }, false);
            break;
        case InputEncoding::kUtf16:
            utf16_.emplace([this](char* b, std::size_t n) { return raw_(b, n); }, true);
            found_ = Found::kUtf16;
            decided_ = true;
            break;
        case InputEncoding::kUtf8:
            found_ = Found::kUtf8;
            decided_ = true;
            break;
        case InputEncoding::kCp1252:
            found_ = Found::kCp1252;
            decided_ = true;
            break;
    }
}

std::ptrdiff_t InputDecoder::Source(char* buffer, std::size_t size) {
    if (peekBegin_ < peek_.size()) {
        const std::size_t n = std::min(size, peek_.size() - peekBegin_);
        std::memcpy(buffer, peek_.data() + peekBegin_, n);
        peekBegin_ += n;
        return static_cast<std::ptrdiff_t>(n);
    }
    return utf16_ ? utf16_->Read(buffer, size) : raw_(buffer, size);
}

std::ptrdiff_t InputDecoder::Read(char* buffer, std::size_t size) {
    if (!decided_)
        return Detect(buffer, size);
    return found_ == Found::kCp1252 ? ReadCp1252(buffer, size) : Source(buffer, size);
}

namespace {

// A UTF-8 sequence begun at `text[at]` that the end of `text` cuts short: all there is is valid.
bool CutShort(std::string_view text, std::size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t need = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    if (lead < 0xC2 || lead > 0xF4 || at + need <= text.size())
        return false;
    for (std::size_t k = at + 1; k < text.size(); ++k) {
        if ((static_cast<unsigned char>(text[k]) & 0xC0) != 0x80)
            return false;
    }
    return true;
}

}  // namespace

std::ptrdiff_t InputDecoder::Detect(char* buffer, std::size_t size) {
    std::size_t n = 0;
    for (;;) {
        const std::ptrdiff_t got = Source(buffer + n, size - n);
        if (got < 0 && n == 0)
            return got;
        if (got <= 0)
            break;
        n += static_cast<std::size_t>(got);
        if (!first_ || !fillFirstBlock_ || n == size)
            break;
    }
    const bool first = first_;
    first_ = false;
    if (first && utf16_ && utf16_->IsUtf16()) {
        found_ = Found::kUtf16;
        decided_ = true;
        return static_cast<std::ptrdiff_t>(n);
    }
    const std::string_view block(buffer, n);
    if (first && block.starts_with("\xEF\xBB\xBF")) {
        found_ = Found::kUtf8;
        decided_ = true;
        return static_cast<std::ptrdiff_t>(n);
    }
    // A loop the compiler vectorizes: is there a byte over 0x7F. The usual input is all ASCII,
    // and this is all it costs while no other byte has come.
    unsigned char high = 0;
    for (std::size_t k = 0; k < n; ++k) high |= static_cast<unsigned char>(buffer[k]);
    if ((high & 0x80) == 0) {
        if (!linesHandedOut_)
            lines_ += static_cast<std::size_t>(std::count(buffer, buffer + n, '\n'));
        return static_cast<std::ptrdiff_t>(n);
    }
    std::size_t ascii = 0;
    while (static_cast<unsigned char>(buffer[ascii]) < 0x80) ++ascii;
    // Valid UTF-8 up to the end of the block makes the input UTF-8. A sequence that the end
    // cuts short is judged by the bytes after it when it is the first; later ones are let be.
    std::size_t at = ascii;
    bool utf8 = true;
    while (at < n) {
        const Utf8Char c = DecodeUtf8(block, at);
        if (c.length != 0) {
            at += c.length;
            continue;
        }
        if (CutShort(block, at) && at == ascii) {
            std::string sequence(block.substr(at));
            char next = 0;
            while (DecodeUtf8(sequence, 0).length == 0 && CutShort(sequence, 0) &&
                   Source(&next, 1) == 1) {
                sequence += next;
            }
            peek_.assign(sequence, n - at);
            peekBegin_ = 0;
            utf8 = DecodeUtf8(sequence, 0).length != 0;
        } else {
            utf8 = CutShort(block, at);
        }
        break;
    }
    decided_ = true;
    if (utf8) {
        found_ = Found::kUtf8;
        return static_cast<std::ptrdiff_t>(n);
    }
    found_ = Found::kCp1252;
    // The reader has handed out every line before this block (and holds the start of the line
    // that runs into it).
    cp1252Line_ = (linesHandedOut_ ? linesHandedOut_() : lines_) + 1 +
                  static_cast<std::size_t>(std::count(buffer, buffer + at, '\n'));
    // The ASCII before the first byte over 0x7F is the same in cp1252; the rest is converted,
    // the bytes read past the block after it.
    raw1252_.assign(buffer + ascii, n - ascii);
    raw1252_.append(peek_, peekBegin_);
    raw1252Begin_ = 0;
    peek_.clear();
    peekBegin_ = 0;
    if (ascii > 0)
        return static_cast<std::ptrdiff_t>(ascii);
    return ReadCp1252(buffer, size);
}

std::ptrdiff_t InputDecoder::ReadCp1252(char* buffer, std::size_t size) {
    if (readyBegin_ == ready_.size()) {
        ready_.clear();
        readyBegin_ = 0;
        if (raw1252Begin_ == raw1252_.size()) {
            raw1252_.resize(kCp1252Chunk);
            const std::ptrdiff_t got = Source(raw1252_.data(), raw1252_.size());
            if (got <= 0) {
                raw1252_.clear();
                raw1252Begin_ = 0;
                return got;
            }
            raw1252_.resize(static_cast<std::size_t>(got));
            raw1252Begin_ = 0;
        }
        for (std::size_t k = raw1252Begin_; k < raw1252_.size(); ++k)
            AppendUtf8(ready_, Cp1252ToUnicode(static_cast<unsigned char>(raw1252_[k])));
        raw1252Begin_ = raw1252_.size();
    }
    const std::size_t n = std::min(size, ready_.size() - readyBegin_);
    std::memcpy(buffer, ready_.data() + readyBegin_, n);
    readyBegin_ += n;
    return static_cast<std::ptrdiff_t>(n);
}

}  // namespace itfcode
