// Buffered output to stdout, stderr or a file, written in big blocks.
#pragma once

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "page_buffer.h"

#include "output_encoding.h"

namespace itfcode {

class OutputStream {
  public:
    // A Windows console gets its text as Unicode whatever `encoding` says. `lineByLine` writes
    // out every line at once, for a person typing at a terminal.
    OutputStream(std::FILE* stream, Encoding encoding, bool lineByLine);
    ~OutputStream() { Flush(); }
    OutputStream(const OutputStream&) = delete;
    OutputStream& operator=(const OutputStream&) = delete;

    // How code strings are to be written into LineRoom().
    const itf::CodeCharset& Charset() const { return *charset_; }
    // The bytes written: UTF-8 to a console, which is given Unicode whatever was asked.
    Encoding Written() const { return written_; }
    // Changes the encoding before anything is written (a CSV is written in its input's).
    void SetEncoding(Encoding encoding);
    // Room for a line of up to `bytes` bytes and its line end; EndLine() then ends the line after
    // the bytes written there.
    char* LineRoom(std::size_t bytes) {
        if (used_ + bytes + kLineEndBytes > buffer_.size())
            MakeRoom(bytes + kLineEndBytes);
        return buffer_.data() + used_;
    }
    // Ends the line of the last LineRoom() after `written` bytes of it (an empty line for 0). Both
    // bytes of the line end are stored and only its own counted: no branch on its length.
    void EndLine(std::size_t written) {
        char* end = buffer_.data() + used_ + written;
        end[0] = lineEnd_.bytes[0];
        end[1] = lineEnd_.bytes[1];
        used_ += written + lineEnd_.length;
        if (used_ >= flushAt_)
            Flush();
    }
    // An empty line.
    void EmptyLine() {
        LineRoom(0);
        EndLine(0);
    }
    // Appends UTF-8 text and a line end (help, messages).
    void TextLine(std::string_view utf8);
    // Counts `written` bytes put into the last LineRoom() as they are, with no line end of its
    // own (a CSV row brings its own).
    void Wrote(std::size_t written) {
        used_ += written;
        if (used_ >= flushAt_)
            Flush();
    }
    // Appends bytes as they are.
    void Bytes(std::string_view bytes) {
        std::memcpy(LineRoom(bytes.size()), bytes.data(), bytes.size());
        Wrote(bytes.size());
    }

    // Writes out what is held; false once any write has failed (what follows is dropped).
    bool Flush();
    // The system's reason for the first failed write.
    const std::string& Error() const { return error_; }

  private:
    static constexpr std::size_t kLineEndBytes = 2;

    void MakeRoom(std::size_t bytes);
    void FlushIfFull();

    std::FILE* stream_;
    bool console_;
    Encoding written_;
    const itf::CodeCharset* charset_;
    itf::CodeCharacter lineEnd_;
    // Written out when this full: at once for a line-by-line stream.
    std::size_t flushAt_;
    bool failed_ = false;
    std::string error_;
    // Lines are written straight into the block; it grows only for a line longer than its
    // slack, and the line length limit bounds that.
    PageBuffer buffer_;
    std::size_t used_ = 0;
};

}  // namespace itfcode
