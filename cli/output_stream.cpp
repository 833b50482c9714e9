#include "output_stream.h"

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
      lineByLine_(lineByLine || console_),
      // The console path converts UTF-8; everything else is written in the chosen encoding.
      charset_(&CharsetOf(console_ ? Encoding::kUtf8 : encoding)),
      buffer_(kBlockBytes + kSlackBytes) {}

char* OutputStream::Room(std::size_t bytes) {
    if (used_ + bytes > buffer_.size()) {
        Flush();
        if (bytes > buffer_.size())
            buffer_.resize(bytes);
    }
    return buffer_.data() + used_;
}

void OutputStream::FlushIfFull() {
    if (lineByLine_ || used_ >= kBlockBytes)
        Flush();
}

void OutputStream::EndLine() {
    const itf::CodeCharacter& lineEnd = (*charset_)['\n'];
    char* room = Room(2);
    room[0] = lineEnd.bytes[0];
    room[1] = lineEnd.bytes[1];
    used_ += lineEnd.length;
    FlushIfFull();
}

void OutputStream::TextLine(std::string_view utf8) {
    std::memcpy(Room(utf8.size() + 1), utf8.data(), utf8.size());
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
    const bool ok = console_
                        ? platform::WriteToConsole(stream_, block)
                        : std::fwrite(block.data(), 1, block.size(), stream_) == block.size() &&
                              std::fflush(stream_) == 0;
    failed_ = !ok;
    return ok;
}

}  // namespace itfcode
