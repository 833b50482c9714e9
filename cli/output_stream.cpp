#include "output_stream.h"

#include <cstring>

#include "platform.h"

namespace itfcode {
namespace {

// Written out when this full; a line longer than the slack is written in pieces.
constexpr std::size_t kBlockBytes = 1 << 20;
constexpr std::size_t kSlackBytes = 1 << 16;

}  // namespace

OutputStream::OutputStream(std::FILE* stream, Encoding encoding, bool lineByLine)
    : stream_(stream),
      encoding_(encoding),
      console_(platform::IsConsole(stream)),
      lineByLine_(lineByLine || console_),
      buffer_(new char[kBlockBytes + kSlackBytes]) {
    // The console path converts UTF-8; everything else is written in the chosen encoding.
    if (console_)
        encoding_ = Encoding::kUtf8;
}

// Room for `bytes` more bytes (at most kSlackBytes), writing the block out first if needed.
char* OutputStream::Room(std::size_t bytes) {
    if (used_ + bytes > kBlockBytes + kSlackBytes)
        Flush();
    return buffer_.get() + used_;
}

void OutputStream::CodeLine(std::string_view code) {
    // Pieces of at most kSlackBytes / 2 characters fit the room at 2 bytes a character.
    constexpr std::size_t kPiece = kSlackBytes / 2 - 2;
    do {
        const std::string_view piece = code.substr(0, kPiece);
        code.remove_prefix(piece.size());
        used_ += EncodeInto(piece, encoding_, Room(2 * piece.size()));
    } while (!code.empty());
    EndLine();
}

void OutputStream::TextLine(std::string_view utf8) {
    while (!utf8.empty()) {
        const std::string_view piece = utf8.substr(0, kSlackBytes);
        utf8.remove_prefix(piece.size());
        std::memcpy(Room(piece.size()), piece.data(), piece.size());
        used_ += piece.size();
    }
    *Room(1) = '\n';
    ++used_;
    if (lineByLine_ || used_ >= kBlockBytes)
        Flush();
}

void OutputStream::EndLine() {
    used_ += EncodeInto("\n", encoding_, Room(2));
    if (lineByLine_ || used_ >= kBlockBytes)
        Flush();
}

bool OutputStream::Flush() {
    const std::string_view block(buffer_.get(), used_);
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
