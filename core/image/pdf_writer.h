// A PDF file written front to back, object by object, for pictures drawn as filled paths: each
// call returns the bytes to write next, in order, and the writer keeps their offsets for the
// cross-reference table at the end. No clock, no random file identifier: the same drawing gives
// the same bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace itf {

class PdfWriter {
  public:
    // The file's first bytes: the header, and a comment of bytes over 127 that marks it binary.
    std::string Header();

    // A new object number (from 1), its object to be written later.
    int Reserve();

    // Object `number` (reserved) with `body`, a PDF value ("<< /Type /Catalog ... >>").
    std::string Object(int number, std::string_view body);

    // Object `number` as a stream of `data`, Flate-compressed with `compress`; `dictionary` holds
    // the stream dictionary's own entries ("/Type /XObject ..."), /Length and /Filter are added.
    std::string Stream(int number, std::string_view dictionary, std::string_view data,
                       bool compress);

    // The cross-reference table and the trailer, of the catalog `root` and the information
    // dictionary `info`: the end of the file.
    std::string End(int root, int info);

  private:
    std::string Counted(std::string bytes);

    std::vector<std::uint64_t> offsets_;  // of object n at n - 1; 0 until written
    std::uint64_t written_ = 0;
};

// A PDF text string of `text` (UTF-8): literal when it is printable ASCII, else UTF-16BE in hex.
std::string PdfText(std::string_view text);

// Content-stream numbers: at most five decimals (a 30,000th of a dot at 600 dpi), no trailing
// zeros, each followed by a space.
void AppendPdfNumber(std::string& out, double value);

}  // namespace itf
