// Coverage-guided fuzzing of itfcode's UTF-16 input. The first byte chooses the read sizes; the
// rest is the input. What the decoder hands on, read a few bytes at a time from a source that
// itself gives a few bytes at a time, must equal the whole input converted at once by the plain
// rules below: UTF-16 with its byte-order mark to UTF-8 (the mark as UTF-8's, a lone surrogate
// or an odd last byte as U+FFFD), anything else as it is. The input decoder over it must hand on
// the input read whole in the encoding it finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "cp1252.h"
#include "input_decoder.h"
#include "utf16_decoder.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "utf16_decoder_fuzz: %s\n", what);
    std::abort();
}

void PutUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

std::string Convert(std::string_view in) {
    const bool little = in.substr(0, 2) == "\xFF\xFE";
    if (!little && in.substr(0, 2) != "\xFE\xFF")
        return std::string(in);
    std::string out = "\xEF\xBB\xBF";
    std::size_t i = 2;
    const auto unit = [&](std::size_t at) -> char32_t {
        const char32_t b0 = static_cast<unsigned char>(in[at]);
        const char32_t b1 = static_cast<unsigned char>(in[at + 1]);
        return little ? b0 | (b1 << 8) : (b0 << 8) | b1;
    };
    while (i + 2 <= in.size()) {
        const char32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 2 <= in.size() && unit(i) >= 0xDC00 &&
            unit(i) <= 0xDFFF) {
            PutUtf8(out, 0x10000 + ((u - 0xD800) << 10) + (unit(i) - 0xDC00));
            i += 2;
        } else {
            PutUtf8(out, u >= 0xD800 && u <= 0xDFFF ? 0xFFFD : u);
        }
    }
    if (i < in.size())
        PutUtf8(out, 0xFFFD);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const std::size_t readStep = 1 + data[0] % 8;
    const std::size_t sourceStep = 1 + (data[0] >> 3) % 16;
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    std::size_t offset = 0;
    itfcode::Utf16Decoder decoder([&](char* buffer, std::size_t room) -> std::ptrdiff_t {
        const std::size_t n = std::min({room, sourceStep, input.size() - offset});
        std::memcpy(buffer, input.data() + offset, n);
        offset += n;
        return static_cast<std::ptrdiff_t>(n);
    });
    std::string got;
    char buffer[8];
    for (;;) {
        const std::ptrdiff_t n = decoder.Read(buffer, readStep);
        if (n < 0)
            Fail("a read error out of nowhere");
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > readStep)
            Fail("more bytes than asked for");
        got.append(buffer, static_cast<std::size_t>(n));
    }
    if (got != Convert(input))
        Fail("the decoded stream differs from the whole input converted at once");

    // The input decoder on top, finding the encoding: whatever it finds, what it hands on is the
    // whole input read so at once (UTF-16 converted, UTF-8 and ASCII as they are, cp1252 each
    // byte as its character), and ASCII means no byte over 0x7F.
    offset = 0;
    const bool fill = (data[0] & 0x80) != 0;
    itfcode::InputDecoder input8(
        [&](char* into, std::size_t room) -> std::ptrdiff_t {
            const std::size_t n = std::min({room, sourceStep, input.size() - offset});
            std::memcpy(into, input.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        itfcode::InputEncoding::kAuto, fill);
    got.clear();
    for (;;) {
        const std::ptrdiff_t n = input8.Read(buffer, readStep);
        if (n < 0)
            Fail("the input decoder: a read error out of nowhere");
        if (n == 0)
            break;
        if (static_cast<std::size_t>(n) > readStep)
            Fail("the input decoder: more bytes than asked for");
        got.append(buffer, static_cast<std::size_t>(n));
    }
    using Found = itfcode::InputDecoder::Found;
    std::string expected;
    switch (input8.Kind()) {
        case Found::kUtf16:
            expected = Convert(input);
            break;
        case Found::kAscii:
            for (const char c : input) {
                if (static_cast<unsigned char>(c) >= 0x80)
                    Fail("the input decoder found ASCII in bytes over 0x7F");
            }
            expected = input;
            break;
        case Found::kUtf8:
            expected = input;
            break;
        case Found::kCp1252:
            for (const char c : input)
                itfcode::AppendUtf8(expected,
                                    itfcode::Cp1252ToUnicode(static_cast<unsigned char>(c)));
            if (input8.Cp1252Line() == 0)
                Fail("the input decoder found cp1252 on no line");
            break;
    }
    if (got != expected)
        Fail("the input decoder's stream differs from the whole input read in the encoding found");
    return 0;
}
