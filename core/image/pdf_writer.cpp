/*
 * Builds a PDF as strings and counts every byte handed out, so that the offsets in the
 * cross-reference table match the file. The caller must write each returned string unchanged and
 * in call order: Header first, End last, and before End one object for each number reserved.
 * Stream hands its finished body to Object, which alone records offsets. PdfText and
 * AppendPdfNumber format values for those bodies and share no state with the writer.
 */
#include "pdf_writer.h"

#include <zlib.h>

#include <charconv>
#include <cmath>
#include <cstdio>

namespace itf {

// Each piece returned passes through here exactly once; bytes counted twice or missed would shift
// every later offset.
std::string PdfWriter::Counted(std::string bytes) {
    written_ += bytes.size();
    return bytes;
}

std::string PdfWriter::Header() { return Counted("%PDF-1.4\n%\xE2\xE3\xCF\xD3\n"); }

int PdfWriter::Reserve() {
    offsets_.push_back(0);
    return static_cast<int>(offsets_.size());
}

std::string PdfWriter::Object(int number, std::string_view body) {
    // Taken before the object's bytes are counted, so it points at the "N 0 obj" line. The number
    // must come from Reserve, as it indexes the vector unchecked.
    offsets_[static_cast<std::size_t>(number - 1)] = written_;
    std::string bytes = std::to_string(number) + " 0 obj\n";
    bytes += body;
    bytes += "\nendobj\n";
    return Counted(std::move(bytes));
}

std::string PdfWriter::Stream(int number, std::string_view dictionary, std::string_view data,
                              bool compress) {
    std::string packed;
    if (compress) {
        // The worst-case size, so that the output fits; compress2 then sets size to the real
        // length, to which packed is cut.
        uLongf size = compressBound(static_cast<uLong>(data.size()));
        packed.resize(size);
        if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size,
                      reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                      Z_DEFAULT_COMPRESSION) == Z_OK) {
            packed.resize(size);
            // From here data views packed, which is why packed is declared outside this block.
            data = packed;
        } else {
            // The plain bytes are written instead, and no /Filter may be claimed for them.
            compress = false;
        }
    }
    std::string body = "<< ";
    body += dictionary;
    if (!dictionary.empty())
        body += ' ';
    body += "/Length " + std::to_string(data.size());
    if (compress)
        body += " /Filter /FlateDecode";
    body += " >>\nstream\n";
    body += data;
    body += "\nendstream";
    return Object(number, body);
}

std::string PdfWriter::End(int root, int info) {
    // The table's own position, which startxref must give, so it is read before End's bytes are
    // counted.
    const std::uint64_t xref = written_;
    std::string bytes =
        "xref\n0 " + std::to_string(offsets_.size() + 1) + "\n0000000000 65535 f \n";
    for (const std::uint64_t offset : offsets_) {
        char entry[24];
        // Each entry must be exactly 20 bytes, line end included, because readers find an object's
        // entry by multiplying; hence the space before the newline.
        std::snprintf(entry, sizeof entry, "%010llu 00000 n \n",
                      static_cast<unsigned long long>(offset));
        bytes += entry;
    }
    bytes += "trailer\n<< /Size " + std::to_string(offsets_.size() + 1) + " /Root " +
             std::to_string(root) + " 0 R /Info " + std::to_string(info) + " 0 R >>\nstartxref\n" +
             std::to_string(xref) + "\n%%EOF\n";
    return Counted(std::move(bytes));
}

std::string PdfText(std::string_view text) {
    bool ascii = true;
    for (const char c : text) ascii = ascii && c >= 0x20 && c < 0x7F;
    if (ascii) {
        std::string out = "(";
        for (const char c : text) {
            // Unescaped, these would end the literal early, nest it or start an escape.
            if (c == '(' || c == ')' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + ")";
    }
    // UTF-8 to UTF-16BE, with its byte-order mark; a malformed byte becomes U+FFFD.
    std::string out = "<FEFF";
    const auto hex = [&out](unsigned unit) {
        char four[8];
        std::snprintf(four, sizeof four, "%04X", unit & 0xFFFF);
        out += four;
    };
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A continuation byte (10xxxxxx) cannot start a character and gets length 0, as malformed.
        const int length = byte < 0x80       ? 1
                           : byte >> 5 == 6  ? 2
                           : byte >> 4 == 14 ? 3
                           : byte >> 3 == 30 ? 4
                                             : 0;
        unsigned code = length == 1   ? byte
                        : length == 2 ? byte & 0x1F
                        : length == 3 ? byte & 0x0F
                                      : byte & 0x07;
        // The length check comes first, so a sequence cut off by the text's end is never read past
        // it.
        bool ok = length > 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; ok && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            ok = next >> 6 == 2;
            code = code << 6 | (next & 0x3F);
        }
        if (!ok) {
            hex(0xFFFD);
            // Only one byte is skipped, so a good character right after a broken start is still
            // decoded.
            ++i;
            continue;
        }
        // Beyond 16 bits a surrogate pair is needed: U+1F600 leaves 0xF600, giving D83D and DE00.
        if (code >= 0x10000) {
            code -= 0x10000;
            hex(0xD800 + (code >> 10));
            hex(0xDC00 + (code & 0x3FF));
        } else {
            hex(code);
        }
        i += static_cast<std::size_t>(length);
    }
    return out + ">";
}

namespace {

// The exact decimal rounding, for the values the fast path cannot be sure of.
void AppendRoundedByCharconv(std::string& out, double value) {
    char text[48];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    char* last = ec == std::errc{} ? end : text;
    if (last == text) {
        out += "0 ";
        return;
    }
    while (last[-1] == '0') --last;
    // The loop stops at the point at the latest, so 100.00000 becomes "100." and then "100", not
    // "1".
    if (last[-1] == '.')
        --last;
    const std::string_view number(text, static_cast<std::size_t>(last - text));
    // A tiny negative value such as -0.000001 rounds to -0.00000 and is trimmed to "-0".
    out += number == "-0" ? std::string_view("0") : number;
    out += ' ';
}

}  // namespace

void AppendPdfNumber(std::string& out, double value) {
    // Hundred-thousandths in a whole number: the product is within a hundred-millionth of the
    // exact one for a page's coordinates, so it rounds as the exact value does unless it lies
    // next to a half; those, and the numbers too large, go the exact way.
    const double scaled = value * 1e5;
    const double fraction = std::abs(scaled - std::trunc(scaled));
    // Written as a negated "less than" so that NaN fails it too and never reaches llround.
    if (!(std::abs(scaled) < 1e15) || std::abs(fraction - 0.5) < 1e-6) {
        AppendRoundedByCharconv(out, value);
        return;
    }
    long long units = std::llround(scaled);
    // Tested before the sign is written, so a value rounding to zero gets no minus.
    if (units == 0) {
        out += "0 ";
        return;
    }
    if (units < 0) {
        out += '-';
        units = -units;
    }
    out += std::to_string(units / 100000);
    long long fractionDigits = units % 100000;
    if (fractionDigits != 0) {
        char digits[6];
        int count = 5;
        while (fractionDigits % 10 == 0) {
            fractionDigits /= 10;
            --count;
        }
        // Filled from the right over all count places, which keeps leading zeros: 0.00305 is 305
        // units and gives ".00305", while 12.5 leaves 5 with count 1 and gives ".5".
        for (int i = count - 1; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + fractionDigits % 10);
            fractionDigits /= 10;
        }
        out += '.';
        out.append(digits, static_cast<std::size_t>(count));
    }
    out += ' ';
}

}  // namespace itf
