// Splits a byte stream into lines with bounded memory.
//
// Lines end with LF or CR LF; a UTF-8 byte-order mark at the start of the stream is dropped. Most
// lines are handed out as views into the read buffer with no copy; only a line that crosses the
// end of the buffer is gathered, and only up to the length limit: a longer line is reported as
// too long and skipped to its end without being kept.
#pragma once

#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#include "page_buffer.h"

namespace itfcode {

struct Line {
    std::size_t number = 0;  // 1 for the first line
    std::string_view text;   // without the line end (and the byte-order mark); empty if too long
    bool tooLong = false;    // longer than the limit: its text was dropped
    bool crlf = false;       // it ended in CR LF (rather than LF, or nothing at the end)
};

class LineReader {
  public:
    // Fills the buffer with up to `size` bytes; returns how many, 0 at the end of the input, or
    // a negative number on a read error.
    using ReadFn = std::function<std::ptrdiff_t(char* buffer, std::size_t size)>;

    LineReader(ReadFn read, std::size_t maxLineBytes, std::size_t bufferBytes = 128 << 10);

    // The next line, or false at the end of the input (or after a read error). Inline for the
    // usual line, whole in the buffer.
    bool Next(Line& line) {
        if (!gathering_) {
            const char* first = buffer_.data() + begin_;
            const auto* lf = static_cast<const char*>(std::memchr(first, '\n', end_ - begin_));
            if (lf != nullptr) {
                begin_ = static_cast<std::size_t>(lf + 1 - buffer_.data());
                Finish({first, static_cast<std::size_t>(lf - first)}, false, line);
                return true;
            }
        }
        return NextAcrossBuffers(line);
    }

    // The bytes after the last line handed out that the buffer holds already, for a caller that
    // takes whole lines there itself (none while a line that crossed the buffer's end is handed
    // out); Skip() then counts the bytes and lines it took.
    std::string_view Buffered() const {
        return gathering_ ? std::string_view{}
                          : std::string_view(buffer_.data() + begin_, end_ - begin_);
    }
    void Skip(std::size_t bytes, std::size_t lines) {
        begin_ += bytes;
        lineNumber_ += lines;
    }

    bool ReadFailed() const { return readFailed_; }
    // The lines handed out (or skipped) so far.
    std::size_t LinesHandedOut() const { return lineNumber_; }
    // The first line began with a UTF-8 byte-order mark (dropped from its text).
    bool HadByteOrderMark() const { return byteOrderMark_; }

  private:
    bool NextAcrossBuffers(Line& line);
    bool Refill();
    void Gather(const char* begin, const char* end);
    // Hands out `raw`, a line without its LF; `overflow` when it was dropped for its length.
    void Finish(std::string_view raw, bool overflow, Line& line) {
        line.number = ++lineNumber_;
        line.crlf = !raw.empty() && raw.back() == '\r';
        if (line.crlf) {
            raw.remove_suffix(1);
        }
        if (line.number == 1) {
            byteOrderMark_ = DropByteOrderMark(raw);
        }
        line.tooLong = overflow || raw.size() > maxLineBytes_;
        line.text = line.tooLong ? std::string_view{} : raw;
    }
    static bool DropByteOrderMark(std::string_view& raw);

    ReadFn read_;
    std::size_t maxLineBytes_;
    PageBuffer buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::string gathered_;  // start of a line that crosses the buffer's end
    bool gathering_ = false;
    bool overflow_ = false;  // the line being gathered is over the limit
    bool atEnd_ = false;
    bool readFailed_ = false;
    bool byteOrderMark_ = false;
    std::size_t lineNumber_ = 0;
};

}  // namespace itfcode
