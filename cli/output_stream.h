// Buffered output to stdout, stderr or a file, written in big blocks.
#pragma once

#include <cstdio>
#include <string_view>
#include <vector>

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

    // How code strings are to be written into Room().
    const itf::CodeCharset& Charset() const { return *charset_; }
    // Room for `bytes` more bytes; Commit() then says how many were written.
    char* Room(std::size_t bytes);
    void Commit(std::size_t bytes) { used_ += bytes; }
    // Ends a line of code string (an empty one if nothing was committed).
    void EndLine();
    // Appends UTF-8 text and a line end (help, messages).
    void TextLine(std::string_view utf8);

    bool Flush();
    bool Failed() const { return failed_; }

  private:
    void FlushIfFull();

    std::FILE* stream_;
    bool console_;
    bool lineByLine_;
    const itf::CodeCharset* charset_;
    bool failed_ = false;
    // Lines are written straight into the block; it grows only for a line longer than its
    // slack, and the line length limit bounds that.
    std::vector<char> buffer_;
    std::size_t used_ = 0;
};

}  // namespace itfcode
