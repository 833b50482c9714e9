#include "output_encoding.h"

namespace itfcode {

void AppendEncoded(std::string_view latin1, Encoding encoding, std::string& out) {
    switch (encoding) {
        case Encoding::kCp1252:
            out.append(latin1);
            return;
        case Encoding::kUtf8: {
            const std::size_t start = out.size();
            out.resize(start + 2 * latin1.size());
            char* p = out.data() + start;
            for (const char c : latin1) {
                const auto b = static_cast<unsigned char>(c);
                if (b < 0x80) {
                    *p++ = c;
                } else {
                    *p++ = static_cast<char>(0xC0 | (b >> 6));
                    *p++ = static_cast<char>(0x80 | (b & 0x3F));
                }
            }
            out.resize(static_cast<std::size_t>(p - out.data()));
            return;
        }
        case Encoding::kUtf16Le: {
            const std::size_t start = out.size();
            out.resize(start + 2 * latin1.size());
            char* p = out.data() + start;
            for (const char c : latin1) {
                *p++ = c;
                *p++ = '\0';
            }
            return;
        }
    }
}

void AppendLineEnd(Encoding encoding, std::string& out) { AppendEncoded("\n", encoding, out); }

std::string CodeStringUtf8(std::string_view code) {
    std::string utf8;
    AppendEncoded(code, Encoding::kUtf8, utf8);
    return utf8;
}

}  // namespace itfcode
