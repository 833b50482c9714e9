#include "output_stream.h"

#include "platform.h"

namespace itfcode {
namespace {

constexpr std::size_t kBlockBytes = 1 << 20;

}  // namespace

OutputStream::OutputStream(std::FILE* stream, Encoding encoding, bool lineByLine)
    : stream_(stream),
      encoding_(encoding),
      console_(platform::IsConsole(stream)),
      lineByLine_(lineByLine || console_) {
    // The console path converts UTF-8; everything else is written in the chosen encoding.
    if (console_)
        encoding_ = Encoding::kUtf8;
    buffer_.reserve(kBlockBytes + 4096);
}

void OutputStream::CodeLine(std::string_view code) {
    AppendEncoded(code, encoding_, buffer_);
    EndLine();
}

void OutputStream::TextLine(std::string_view utf8) {
    buffer_ += utf8;
    buffer_ += '\n';
    if (lineByLine_ || buffer_.size() >= kBlockBytes)
        Flush();
}

void OutputStream::EndLine() {
    AppendLineEnd(encoding_, buffer_);
    if (lineByLine_ || buffer_.size() >= kBlockBytes)
        Flush();
}

bool OutputStream::Flush() {
    if (buffer_.empty() || failed_) {
        buffer_.clear();
        return !failed_;
    }
    const bool ok =
        console_ ? platform::WriteConsole(stream_, buffer_)
                 : std::fwrite(buffer_.data(), 1, buffer_.size(), stream_) == buffer_.size() &&
                       std::fflush(stream_) == 0;
    failed_ = !ok;
    buffer_.clear();
    return ok;
}

}  // namespace itfcode
