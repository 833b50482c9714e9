#include "output_encoding.h"

namespace itfcode {

std::size_t EncodeInto(std::string_view latin1, Encoding encoding, char* out) {
    char* p = out;
    switch (encoding) {
        case Encoding::kCp1252:
            for (const char c : latin1) *p++ = c;
            break;
        case Encoding::kUtf8:
            // Both bytes of a two-byte sequence are always stored, and the second is kept only
            // past U+007F: no branch on the random mix of pair codes.
            for (const char c : latin1) {
                const auto b = static_cast<unsigned char>(c);
                const bool twoBytes = b >= 0x80;
                p[0] = twoBytes ? static_cast<char>(0xC0 | (b >> 6)) : c;
                p[1] = static_cast<char>(0x80 | (b & 0x3F));
                p += 1 + (twoBytes ? 1 : 0);
            }
            break;
        case Encoding::kUtf16Le:
            for (const char c : latin1) {
                *p++ = c;
                *p++ = '\0';
            }
            break;
    }
    return static_cast<std::size_t>(p - out);
}

}  // namespace itfcode
