#include "line_reader.h"

#include <cstring>
#include <utility>

namespace itfcode {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

}  // namespace

LineReader::LineReader(ReadFn read, std::size_t maxLineBytes, std::size_t bufferBytes)
    : read_(std::move(read)),
      maxLineBytes_(maxLineBytes),
      buffer_(bufferBytes > 0 ? bufferBytes : 1) {}

bool LineReader::Refill() {
    if (atEnd_) {
        return false;
    }
    const std::ptrdiff_t n = read_(buffer_.data(), buffer_.size());
    if (n <= 0) {
        atEnd_ = true;
        readFailed_ = n < 0;
        return false;
    }
    begin_ = 0;
    end_ = static_cast<std::size_t>(n);
    return true;
}

// Keeps a piece of a line that crosses the buffer's end, as long as the line stays within the
// limit, plus one byte for the CR of a CR LF (and the byte-order mark on the first line).
void LineReader::Gather(const char* begin, const char* end) {
    gathering_ = true;
    if (overflow_) {
        return;
    }
    const auto size = static_cast<std::size_t>(end - begin);
    const std::size_t slack = 1 + (lineNumber_ == 0 ? kByteOrderMark.size() : 0);
    if (gathered_.size() + size > maxLineBytes_ + slack) {
        overflow_ = true;
        gathered_.clear();
        gathered_.shrink_to_fit();
        return;
    }
    gathered_.append(begin, size);
}

bool LineReader::DropByteOrderMark(std::string_view& raw) {
    if (raw.substr(0, kByteOrderMark.size()) != kByteOrderMark)
        return false;
    raw.remove_prefix(kByteOrderMark.size());
    return true;
}

bool LineReader::NextAcrossBuffers(Line& line) {
    if (gathering_) {
        gathering_ = false;
        overflow_ = false;
        gathered_.clear();
    }
    for (;;) {
        if (begin_ == end_ && !Refill()) {
            // A stream of nothing but a byte-order mark holds no line.
            if (!gathering_ || (lineNumber_ == 0 && gathered_ == kByteOrderMark)) {
                byteOrderMark_ = byteOrderMark_ || gathering_;
                return false;
            }
            // The last line has no line end.
            Finish(gathered_, overflow_, line);
            return true;
        }
        const char* first = buffer_.data() + begin_;
        const char* last = buffer_.data() + end_;
        const auto* lf = static_cast<const char*>(std::memchr(first, '\n', end_ - begin_));
        if (lf == nullptr) {
            Gather(first, last);
            begin_ = end_;
            continue;
        }
        begin_ = static_cast<std::size_t>(lf + 1 - buffer_.data());
        if (!gathering_) {
            Finish({first, static_cast<std::size_t>(lf - first)}, false, line);
            return true;
        }
        Gather(first, lf);
        Finish(gathered_, overflow_, line);
        return true;
    }
}

}  // namespace itfcode
