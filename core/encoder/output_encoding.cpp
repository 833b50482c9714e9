/*
 * Builds one character table per output encoding at compile time and returns a reference to the
 * one asked for. The tables are constants, so the reference stays valid for the whole run.
 */
#include "output_encoding.h"

namespace itfcode {
namespace {

using itf::CodeCharacter;
using itf::CodeCharset;

// Two bytes are enough for characters below U+0800: U+00C3 becomes C3 83, from 0xC0 | 3 and 0x80 |
// 3.
constexpr CodeCharset kUtf8 = itf::MakeCodeCharset([](unsigned c) {
    return c < 0x80
               ? CodeCharacter{{static_cast<char>(c), '\0'}, 1}
               : CodeCharacter{
                     {static_cast<char>(0xC0 | (c >> 6)), static_cast<char>(0x80 | (c & 0x3F))}, 2};
});
constexpr CodeCharset kUtf16Le = itf::MakeCodeCharset([](unsigned c) {
    return CodeCharacter{{static_cast<char>(c), '\0'}, 2};
});
// Code strings use only ASCII and U+00C3..U+00CA, which cp1252 has at the same byte values.
constexpr CodeCharset kCp1252 = itf::MakeCodeCharset([](unsigned c) {
    return CodeCharacter{{static_cast<char>(c), '\0'}, 1};
});

}  // namespace

const CodeCharset& CharsetOf(Encoding encoding) {
    switch (encoding) {
        case Encoding::kUtf16Le:
            return kUtf16Le;
        case Encoding::kCp1252:
            return kCp1252;
        case Encoding::kUtf8:
            break;
    }
    return kUtf8;
}

}  // namespace itfcode
