#include "output_stream.h"

#include <cerrno>
#include <cstring>

#include "platform.h"

namespace itfcode {
namespace {

// Written out when this full; the slack takes the line that fills the block.
constexpr std::size_t kBlockBytes = std::size_t{128} << 10;
constexpr std::size_t kSlackBytes = 1 << 16;

}  // namespace

OutputStream::OutputStream(std::FILE* stream, Encoding encoding, bool lineByLine)
    : stream_(stream),
      console_(platform::IsConsole(stream)),
      // The console path converts UTF-8; everything else is written in the chosen encoding.
      written_(console_ ? Encoding::kUtf8 : encoding),
      charset_(&CharsetOf(written_)),
      lineEnd_((*charset_)['\n']),
      flushAt_(lineByLine || console_ ? 1 : kBlockBytes),
      buffer_(kBlockBytes + kSlackBytes) {
    // The blocks are big already: stdio's own buffer would only split each into three writes.
    if (!console_)
        std::setvbuf(stream_, nullptr, _IONBF, 0);
}

void OutputStream::SetEncoding(Encoding encoding) {
    written_ = console_ ? Encoding::kUtf8 : encoding;
    charset_ = &CharsetOf(written_);
    lineEnd_ = (*charset_)['\n'];
}

void OutputStream::MakeRoom(std::size_t bytes) {
    Flush();
    if (bytes > buffer_.size())
        buffer_.Reallocate(bytes);
}

void OutputStream::FlushIfFull() {
    if (used_ >= flushAt_)
        Flush();
}

void OutputStream::TextLine(std::string_view utf8) {
    std::memcpy(LineRoom(utf8.size() + 1), utf8.data(), utf8.size());
    used_ += utf8.size();
    buffer_[used_++] = '\n';
    FlushIfFull();
}

bool OutputStream::Flush() {
    const std::string_view block(buffer_.data(), used_);
    used_ = 0;
    if (block.empty() || failed_)
        return !failed_;
    // A console only ever gets whole lines, so no UTF-8 sequence is split between two calls.
    errno = 0;
    const bool ok = console_
                        ? platform::WriteToConsole(stream_, block)
                        : std::fwrite(block.data(), 1, block.size(), stream_) == block.size() &&
                              std::fflush(stream_) == 0;
    failed_ = !ok;
    if (failed_)
        error_ = platform::LastErrorText();
    return ok;
}

}  // namespace itfcode
