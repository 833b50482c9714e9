// Coverage-guided fuzzing of itf::EncodeITF. Every input is encoded with and without the check
// digit, and the result is held to the rules of the code string: framing, the two ranges of pair
// codes, when the text is refused, what happens to the caller's working copy, and that the pair
// codes decode back to the digits. The check digit is computed here independently of the encoder.
// The same input, cut into texts of one width, must give the same code strings through EncodeRun,
// and as lines of mixed widths through EncodeLines, in charsets of one and two bytes a character.
#include "itf_encoder.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

[[noreturn]] void Fail(const char* what, const std::string& input, bool key) {
    std::fprintf(stderr, "encoder_fuzz: %s (key=%d, %zu input bytes)\n", what, key ? 1 : 0,
                 input.size());
    std::abort();
}

bool AllDigits(const std::string& s) {
    for (char c : s) {
        if (c < '0' || c > '9') {
            return false;
        }
    }
    return true;
}

// Modulo 10 with weights 3, 1, 3, ... starting from the rightmost digit.
char ExpectedCheckDigit(const std::string& digits) {
    std::size_t sum = 0;
    bool three = true;
    for (auto it = digits.rbegin(); it != digits.rend(); ++it) {
        sum += static_cast<std::size_t>(*it - '0') * (three ? 3 : 1);
        three = !three;
    }
    return static_cast<char>('0' + (10 - sum % 10) % 10);
}

// The two digits a pair code stands for, or an empty string when the byte is no pair code.
std::string DecodePair(unsigned char code) {
    int value = -1;
    if (code >= 33 && code <= 126) {
        value = code - 33;
    } else if (code >= 195 && code <= 200) {
        value = code - 195 + 94;
    }
    if (value < 0) {
        return {};
    }
    return {static_cast<char>('0' + value / 10), static_cast<char>('0' + value % 10)};
}

void Check(const std::string& input, bool key) {
    std::string chaine = input;
    const std::string code = itf::EncodeITF(chaine, key);

    const bool digits = !input.empty() && AllDigits(input);
    std::string expectedChaine = input;
    if (key && digits) {
        expectedChaine.push_back(ExpectedCheckDigit(input));
    }
    if (chaine != expectedChaine) {
        Fail(key && digits ? "working copy is not the input plus its check digit"
                           : "working copy was changed",
             input, key);
    }

    const bool accepted = digits && expectedChaine.size() % 2 == 0;
    if (code.empty()) {
        if (accepted) {
            Fail("a valid text was refused", input, key);
        }
        return;
    }
    if (!accepted) {
        Fail("an invalid text was encoded", input, key);
    }

    if (code.size() != expectedChaine.size() / 2 + 2) {
        Fail("code string has the wrong length", input, key);
    }
    if (static_cast<unsigned char>(code.front()) != 201) {
        Fail("code string does not begin with the start code 201", input, key);
    }
    if (static_cast<unsigned char>(code.back()) != 202) {
        Fail("code string does not end with the stop code 202", input, key);
    }
    std::string decoded;
    for (std::size_t i = 1; i + 1 < code.size(); ++i) {
        const std::string pair = DecodePair(static_cast<unsigned char>(code[i]));
        if (pair.empty()) {
            Fail("a byte between start and stop is no pair code", input, key);
        }
        decoded += pair;
    }
    if (decoded != expectedChaine) {
        Fail("pair codes do not decode to the digits", input, key);
    }
}

// The input read as texts of one width (from its first byte) one byte apart: EncodeRun must give
// each text's code string as EncodeITF does, with the check digit treated as the byte's next bits
// say, up to the first text refused.
void CheckRun(const std::string& input) {
    if (input.empty()) {
        return;
    }
    const auto control = static_cast<unsigned char>(input[0]);
    const std::size_t width = 1 + control % 20;
    const auto check = static_cast<itf::RunCheck>(control / 20 % 3);
    const std::string texts = input.substr(1);
    const std::size_t step = width + 1;
    const std::size_t count = texts.size() >= width ? (texts.size() - width) / step + 1 : 0;
    std::string expected;
    std::size_t encoded = 0;
    for (; encoded < count; ++encoded) {
        std::string chaine = texts.substr(encoded * step, width);
        const std::string given = chaine;
        std::string code = itf::EncodeITF(chaine, check == itf::RunCheck::kAppend);
        if (check == itf::RunCheck::kVerify && !code.empty() &&
            ExpectedCheckDigit(given.substr(0, width - 1)) != given.back()) {
            code.clear();
        }
        if (code.empty()) {
            break;
        }
        expected += code + '\n';
    }
    std::string out(count * (2 * itf::CodeLength(width + 1) + 2), '\0');
    const itf::RunResult run = itf::EncodeRun(texts.data(), width, step, count, check,
                                              itf::kCodeBytes, itf::kCodeBytes['\n'], out.data());
    if (run.texts != encoded || out.compare(0, run.bytes, expected) != 0 ||
        run.bytes != expected.size()) {
        Fail("a run of texts differs from the texts encoded one by one", input, false);
    }
}

// The input read as lines (from its second byte), each width with a rule chosen by the first byte:
// EncodeLines must give each line's code string as EncodeITF does (a GTIN as its GTIN-14, zeros in
// front), with the line end, up to the first line refused or not whole.
void CheckLines(const std::string& input) {
    if (input.empty()) {
        return;
    }
    const auto control = static_cast<unsigned char>(input[0]);
    itf::WidthRules rules{};
    for (std::size_t width = 0; width < rules.size(); ++width) {
        rules[width] = static_cast<itf::WidthRule>((control + width * (control | 1)) % 5);
    }
    const std::string lines = input.substr(1);
    std::string expected;
    std::size_t encoded = 0;
    std::size_t read = 0;
    for (std::size_t lf; (lf = lines.find('\n', read)) != std::string::npos; read = lf + 1) {
        std::string text = lines.substr(read, lf - read);
        if (!text.empty() && text.back() == '\r') {
            text.pop_back();
        }
        const itf::WidthRule rule =
            text.size() < rules.size() ? rules[text.size()] : itf::WidthRule::kStop;
        if (rule == itf::WidthRule::kGtin14) {
            if (text.size() < 8 || text.size() > 14) {
                break;
            }
            text.insert(0, 14 - text.size(), '0');
        }
        const std::string given = text;
        std::string code = rule == itf::WidthRule::kStop
                               ? std::string()
                               : itf::EncodeITF(text, rule == itf::WidthRule::kAppend);
        if ((rule == itf::WidthRule::kVerify || rule == itf::WidthRule::kGtin14) && !code.empty() &&
            ExpectedCheckDigit(given.substr(0, given.size() - 1)) != given.back()) {
            code.clear();
        }
        if (code.empty()) {
            break;
        }
        expected += code + '\n';
        ++encoded;
    }
    std::string out(expected.size() + 2 * itf::CodeLength(itf::kMaxRunWidth + 1) + 4, '\0');
    const itf::LinesResult run =
        itf::EncodeLines(lines.data(), lines.size(), rules, itf::kCodeBytes, itf::kCodeBytes['\n'],
                         out.data(), out.size());
    if (run.lines != encoded || run.bytesWritten != expected.size() ||
        out.compare(0, run.bytesWritten, expected) != 0 ||
        (encoded > 0 && lines[run.bytesRead - 1] != '\n')) {
        Fail("lines of mixed widths differ from the lines encoded one by one", input, false);
    }
    // The same through a charset of two bytes a character: each byte of the code bytes widened.
    static constexpr itf::CodeCharset kWide = itf::MakeCodeCharset([](unsigned code) {
        return itf::CodeCharacter{{static_cast<char>(code), '*'}, 2};
    });
    std::string wideExpected;
    for (std::size_t k = 0; k < run.bytesWritten; ++k) {
        wideExpected += out[k];
        wideExpected += '*';
    }
    std::string wideOut(2 * out.size(), '\0');
    const itf::LinesResult wide = itf::EncodeLines(lines.data(), lines.size(), rules, kWide,
                                                   kWide['\n'], wideOut.data(), wideOut.size());
    if (wide.lines != run.lines || wide.bytesRead != run.bytesRead ||
        wideOut.compare(0, wide.bytesWritten, wideExpected) != 0 ||
        wide.bytesWritten != wideExpected.size()) {
        Fail("lines of mixed widths differ through a charset of two bytes a character", input,
             false);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    Check(input, false);
    Check(input, true);
    CheckRun(input);
    CheckLines(input);
    return 0;
}
