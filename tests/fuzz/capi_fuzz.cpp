// libFuzzer target for the C interface's text functions. The first byte chooses the mode (its two
// low bits) and the indicator (the rest, -1 to 8, out of range now and then); the others are the
// text. Each function must agree with the others: the length asked is the length written, a
// roomy buffer gets what an exact one gets, the UTF-16 form gives what the UTF-8 one gives, a text
// that is encoded has elements and a GTIN-14 to match, and a refusal always has a reason.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "barlab_itf.h"

namespace {

void Require(bool condition, const char* what) {
    if (!condition) {
        __builtin_printf("capi_fuzz: %s\n", what);
        std::abort();
    }
}

std::string Reason(barlab_itf_context* c) {
    const int length = barlab_itf_reason(c, nullptr, 0);
    Require(length >= 0, "a reason's length");
    std::string reason(static_cast<std::size_t>(length) + 1, '\0');
    Require(barlab_itf_reason(c, reason.data(), length + 1) == length, "a reason's length again");
    reason.resize(static_cast<std::size_t>(length));
    return reason;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const int mode = data[0] & 3;
    const int indicator = (data[0] >> 2) % 11 - 1;  // 9 is out of range
    const char* text = reinterpret_cast<const char*>(data + 1);
    const int length = static_cast<int>(size - 1);
    barlab_itf_context* c = barlab_itf_context_new();

    const int needed = barlab_itf_encode(c, text, length, mode, indicator, nullptr, 0);
    const int status = barlab_itf_status(c);
    const int column = barlab_itf_column(c);
    const std::string reason = Reason(c);
    std::string code;
    if (needed >= 0) {
        Require(status == BARLAB_ITF_OK && reason.empty(), "a code with a reason");
        code.assign(static_cast<std::size_t>(needed) + 1, 'x');
        Require(
            barlab_itf_encode(c, text, length, mode, indicator, code.data(), needed + 1) == needed,
            "the length written differs from the length asked");
        Require(code[static_cast<std::size_t>(needed)] == '\0', "no NUL after the code");
        code.resize(static_cast<std::size_t>(needed));
        if (needed > 0) {
            std::string small(static_cast<std::size_t>(needed), 'x');
            barlab_itf_encode(c, text, length, mode, indicator, small.data(), needed);
            Require(small[0] == '\0' && small[1 % needed] == (needed > 1 ? 'x' : '\0'),
                    "a buffer too small was written");
        }
    } else {
        Require(status == needed && !reason.empty(), "a refusal without its reason");
        Require(column >= 0 && column <= length, "a column outside the text");
    }

    // A roomy buffer, where a GTIN-13 takes the short path, gives what the exact one gave (the
    // general line rules): the same code, or the same refusal in the same words.
    char roomy[64];
    const int roomyLength = barlab_itf_encode(c, text, length, mode, indicator, roomy, 64);
    Require(roomyLength == needed && barlab_itf_status(c) == status &&
                barlab_itf_column(c) == column && Reason(c) == reason,
            "a roomy buffer is answered otherwise");
    if (needed >= 0 && needed < 64)
        Require(code == std::string(roomy, std::strlen(roomy)), "a roomy buffer gets another code");

    // The same text in UTF-16, when it is ASCII (each byte one unit): the same result.
    bool ascii = true;
    for (int i = 0; i < length; ++i) ascii = ascii && static_cast<unsigned char>(text[i]) < 0x80;
    if (ascii) {
        std::vector<barlab_itf_wchar> wide(text, text + length);
        // A code string has no more UTF-16 units than UTF-8 bytes.
        const int room = (needed > 0 ? needed : 0) + 1;
        std::vector<barlab_itf_wchar> out(static_cast<std::size_t>(room));
        const int n =
            barlab_itf_encode_w(c, wide.data(), length, mode, indicator, out.data(), room);
        if (needed >= 0) {
            Require(n >= 0, "UTF-16 refused what UTF-8 took");
            std::string latin1;
            for (int i = 0; i < n; ++i) {
                const unsigned unit = out[static_cast<std::size_t>(i)];
                if (unit < 0x80) {
                    latin1 += static_cast<char>(unit);
                } else {
                    latin1 += static_cast<char>(0xC0 | (unit >> 6));
                    latin1 += static_cast<char>(0x80 | (unit & 0x3F));
                }
            }
            Require(latin1 == code, "UTF-16 gives another code string");
        } else {
            Require(n == needed && barlab_itf_column(c) == column && Reason(c) == reason,
                    "UTF-16 refuses otherwise");
        }
    }

    // A code string has its elements: start, five bars and five spaces a digit pair, stop.
    const int elements = barlab_itf_elements(c, text, length, mode, indicator, nullptr, 0);
    Require((elements >= 0) == (needed >= 0), "elements and encode disagree");
    if (needed > 0) {
        std::vector<unsigned char> widths(static_cast<std::size_t>(elements));
        barlab_itf_elements(c, text, length, mode, indicator, widths.data(), elements);
        int modules = 0;
        for (const unsigned char w : widths) {
            Require(w == 1 || w == 3, "an element neither narrow nor wide");
            modules += w;
        }
        const int pairs = (elements - 7) / 10;
        Require((elements - 7) % 10 == 0 && modules == 4 + 18 * pairs + 5,
                "elements that make no ITF symbol");
    }

    // check_digit and gtin14 on the same text: a digit, or a reason.
    const int check = barlab_itf_check_digit(c, text, length);
    Require((check >= 0 && check <= 9) || !Reason(c).empty(), "a check digit out of range");
    char gtin14[15];
    const int g = barlab_itf_gtin14(c, text, length, indicator, gtin14, sizeof gtin14);
    Require(g == 14 || (g < 0 && !Reason(c).empty()), "a GTIN-14 of another length");
    if (g == 14 && mode == BARLAB_ITF_GTIN) {
        Require(needed > 0, "a GTIN-14 made of a GTIN that encode refused");
        Require(barlab_itf_check_digit(c, gtin14, 13) == gtin14[13] - '0',
                "a GTIN-14 whose check digit is wrong");
    }
    barlab_itf_context_free(c);
    return 0;
}
