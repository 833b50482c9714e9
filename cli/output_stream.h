// Buffered output to stdout, stderr or a file, written in big blocks.
#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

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

    // Appends a code string (bytes standing for U+00nn) or plain text, and a line end.
    void CodeLine(std::string_view code);
    // Appends UTF-8 text and a line end (messages; console or UTF-8 bytes).
    void TextLine(std::string_view utf8);

    bool Flush();
    bool Failed() const { return failed_; }

  private:
    void EndLine();
    char* Room(std::size_t bytes);

    std::FILE* stream_;
    Encoding encoding_;
    bool console_;
    bool lineByLine_;
    bool failed_ = false;
    // A plain block rather than a std::string: lines are written straight into it, with no
    // zero fill and no reallocation.
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
};

}  // namespace itfcode
