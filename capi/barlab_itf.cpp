// The C interface over the core: every function checks its arguments, runs the core's rules
// (the same calls itfcode makes) and hands the result out through the caller's buffer.
#define BARLAB_ITF_BUILDING
#include "barlab_itf.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "character_name.h"
#include "code_line.h"
#include "gtin.h"
#include "image_settings.h"
#include "itf_elements.h"
#include "itf_encoder.h"
#include "output_encoding.h"
#include "png_image.h"
#include "svg_image.h"
#include "utf8.h"
#include "version.h"
#include "zpl.h"

// The longest text taken, in code units, as itfcode's longest line.
constexpr std::size_t kMaxTextUnits = 1'000'000;

struct barlab_itf_context {
    itfcode::ImageRequest options;   // svg, png and gs1 are set by each image call
    unsigned optionsGeneration = 0;  // changes with every option set

    int status = BARLAB_ITF_OK;
    int column = 0;
    std::string reason;

    // Reused from call to call, so that a batch allocates nothing once they have grown.
    std::string utf8;  // a UTF-16 text as UTF-8
    std::vector<char> room;
    itfcode::LineResult line;
    std::string digits;

    // The last image, so that asking its length and then its bytes draws it once.
    struct {
        bool valid = false;
        int kind = 0;  // ImageKind
        std::string text;
        int mode = 0;
        int indicator = 0;
        unsigned optionsGeneration = 0;
        std::string bytes;
    } image;
};

namespace {

using Context = barlab_itf_context;

int Succeed(Context& c, int value) {
    c.status = BARLAB_ITF_OK;
    c.column = 0;
    c.reason.clear();
    return value;
}

int Fail(Context& c, int status, std::size_t column, std::string reason) {
    c.status = status;
    c.column = static_cast<int>(column);
    c.reason = std::move(reason);
    return status;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// A caller's buffer: room for `size` units at `out`.
bool BufferTaken(const void* out, int size) { return size >= 0 && (out != nullptr || size == 0); }

// The text of a call, or a status in `c` when the arguments do not make one.
template <typename Unit>
std::optional<std::basic_string_view<Unit>> TextOf(Context& c, const Unit* text, int length) {
    if (text == nullptr && length != 0) {
        Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0, "no text: a null pointer with a length other than 0");
        return std::nullopt;
    }
    std::size_t units = 0;
    if (length < 0) {
        while (text[units] != 0) ++units;
    } else {
        units = static_cast<std::size_t>(length);
    }
    if (units > kMaxTextUnits) {
        Fail(c, BARLAB_ITF_REFUSED, 0,
             "longer than " + std::to_string(kMaxTextUnits) + " bytes, the longest line taken");
        return std::nullopt;
    }
    return std::basic_string_view<Unit>(text, units);
}

// A UTF-16 text as UTF-8 in `c.utf8`, a lone surrogate as U+FFFD (as itfcode reads UTF-16).
// Every unit before a character that is no digit is a digit, so columns stay the same.
std::optional<std::string_view> Utf8Of(Context& c, const barlab_itf_wchar* text, int length) {
    const auto wide = TextOf(c, text, length);
    if (!wide)
        return std::nullopt;
    c.utf8.clear();
    for (std::size_t i = 0; i < wide->size(); ++i) {
        const char32_t unit = static_cast<char16_t>((*wide)[i]);
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < wide->size()) {
            const char32_t low = static_cast<char16_t>((*wide)[i + 1]);
            if (low >= 0xDC00 && low < 0xE000) {
                itf::AppendUtf8(c.utf8, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                ++i;
                continue;
            }
        }
        itf::AppendUtf8(c.utf8, unit >= 0xD800 && unit < 0xE000 ? 0xFFFD : unit);
    }
    return std::string_view(c.utf8);
}

// Writes `text` and its NUL when there is room for both, and returns its length.
int PutText(std::string_view text, char* out, int size) {
    const auto length = static_cast<int>(text.size());
    if (length < size) {
        if (length > 0)  // an empty view may have no data
            std::memcpy(out, text.data(), text.size());
        out[length] = '\0';
    } else if (size > 0) {
        out[0] = '\0';
    }
    return length;
}

// The same in UTF-16, from text whose characters are all under U+0080 or are single bytes
// U+00nn (`latin1`), or from UTF-8 (a reason).
int PutWideLatin1(std::string_view text, barlab_itf_wchar* out, int size) {
    const auto length = static_cast<int>(text.size());
    if (length < size) {
        for (std::size_t i = 0; i < text.size(); ++i)
            out[i] = static_cast<barlab_itf_wchar>(static_cast<unsigned char>(text[i]));
        out[length] = 0;
    } else if (size > 0) {
        out[0] = 0;
    }
    return length;
}

int PutWideUtf8(std::string_view text, barlab_itf_wchar* out, int size) {
    std::u16string units;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const int extra = byte < 0x80 ? 0 : byte < 0xE0 ? 1 : byte < 0xF0 ? 2 : 3;
        char32_t cp = extra == 0 ? byte : byte & (0x3F >> extra);
        for (int k = 1; k <= extra && i + static_cast<std::size_t>(k) < text.size(); ++k)
            cp = (cp << 6) |
                 (static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(extra) + 1;
        if (cp >= 0x10000) {
            units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            units += static_cast<char16_t>(cp);
        }
    }
    const auto length = static_cast<int>(units.size());
    if (length < size) {
        for (std::size_t i = 0; i < units.size(); ++i)
            out[i] = static_cast<barlab_itf_wchar>(units[i]);
        out[length] = 0;
    } else if (size > 0) {
        out[0] = 0;
    }
    return length;
}

int PutBytes(std::string_view bytes, unsigned char* out, int size) {
    const auto length = static_cast<int>(bytes.size());
    if (length > 0 && length <= size)
        std::memcpy(out, bytes.data(), bytes.size());
    return length;
}

// What the UTF-8 and UTF-16 form of each function share: the text of a call as UTF-8 (a UTF-16
// one converted), with its buffer checked first; a status in `c` when either is wrong.
template <typename Unit, typename Out>
std::optional<std::string_view> CallText(Context& c, const Unit* text, int length, const Out* out,
                                         int size) {
    if (!BufferTaken(out, size)) {
        Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0, "no room: a null buffer with a size other than 0");
        return std::nullopt;
    }
    if constexpr (sizeof(Unit) == 1)
        return TextOf(c, text, length);
    else
        return Utf8Of(c, text, length);
}

// A code string or a GTIN-14 out in the form of the call: UTF-8 as it is, or UTF-16 from the
// single bytes U+00nn of `latin1`.
int PutOut(std::string_view utf8, char* out, int size) { return PutText(utf8, out, size); }
int PutOut(std::string_view latin1, barlab_itf_wchar* out, int size) {
    return PutWideLatin1(latin1, out, size);
}

// The charset a code string is made in for the form of the call: UTF-8, or the code's own bytes
// that PutOut widens.
template <typename Unit>
const itf::CodeCharset& CodeCharsetFor() {
    if constexpr (sizeof(Unit) == 1)
        return itfcode::CharsetOf(itfcode::Encoding::kUtf8);
    else
        return itf::kCodeBytes;
}

// The mode and indicator of a call, as itfcode takes its options; false and a status when not.
bool RulesOf(Context& c, int mode, int indicator, itfcode::LineRules& rules) {
    if (mode < BARLAB_ITF_PLAIN || mode > BARLAB_ITF_GTIN) {
        Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
             "mode " + std::to_string(mode) +
                 " is none of 0 (plain), 1 (check digit), 2 (ITF-14) and 3 (GTIN)");
        return false;
    }
    if (indicator != BARLAB_ITF_NO_INDICATOR) {
        if (indicator < 0 || indicator > itfcode::kMaxIndicator) {
            Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                 "the indicator takes one digit 0-8, the packaging level (or -1 for none); got " +
                     std::to_string(indicator));
            return false;
        }
        if (mode != BARLAB_ITF_GTIN) {
            Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                 "the indicator is for the GTIN mode: it puts a GTIN-8, -12 or -13 into a GTIN-14");
            return false;
        }
        rules.indicator = indicator;
    }
    rules.mode = static_cast<itfcode::Mode>(mode);
    return true;
}

// Checks `text` as itfcode checks a line and encodes it into `c.line` with `charset`; false and
// a status when refused.
bool EncodeText(Context& c, std::string_view text, const itfcode::LineRules& rules,
                const itf::CodeCharset& charset) {
    const std::size_t room = itfcode::CodeRoom(text.size());
    if (c.room.size() < room)
        c.room.resize(room);
    itfcode::EncodeLine(text, rules, charset, c.room.data(), c.line);
    if (c.line.status == itfcode::LineStatus::kRefused) {
        Fail(c, BARLAB_ITF_REFUSED, c.line.column, c.line.reason);
        return false;
    }
    return true;
}

// The digits `c.line` encoded, check digit included, into `c.digits`.
std::string_view LineDigits(Context& c) {
    const itfcode::LineResult& line = c.line;
    if (line.fromGtin) {
        c.digits.assign(line.gtin14.data(), line.gtin14.size());
    } else {
        c.digits.assign(line.text);
        if (line.checkDigit != '\0')
            c.digits += line.checkDigit;
    }
    return c.digits;
}

template <typename Unit>
int CheckDigit(Context& c, const Unit* digits, int length) {
    const auto text = CallText(c, digits, length, static_cast<const char*>(nullptr), 0);
    if (!text)
        return c.status;
    for (std::size_t i = 0; i < text->size(); ++i) {
        if ((*text)[i] < '0' || (*text)[i] > '9')
            return Fail(c, BARLAB_ITF_REFUSED, i + 1, itfcode::NotADigitReason(*text, i));
    }
    if (text->empty())
        return Fail(c, BARLAB_ITF_REFUSED, 0, "no digits");
    return Succeed(c, itf::CheckDigit(*text) - '0');
}

enum ImageKind { kSvg, kPng, kZpl };

// Draws the image of `text` (SVG, PNG or a ZPL label) into `c.image.bytes`, or keeps the last
// one when it was of the same call; false and a status when not drawn.
bool DrawImage(Context& c, std::string_view text, int mode, int indicator, ImageKind kind) {
    auto& image = c.image;
    if (image.valid && image.kind == kind && image.mode == mode && image.indicator == indicator &&
        image.optionsGeneration == c.optionsGeneration && image.text == text) {
        return true;
    }
    image.valid = false;
    itfcode::LineRules rules;
    if (!RulesOf(c, mode, indicator, rules))
        return false;
    // The options first, as itfcode finds them wrong before it reads a line.
    itfcode::ImageRequest request = c.options;
    if (request.barReductionDots && request.barReductionMm) {
        Fail(c, BARLAB_ITF_BAD_OPTIONS, 0,
             "--bwr and --bwr-mm do not go together: give the reduction in dots or in mm");
        return false;
    }
    if (kind == kZpl && !itf::IsZplDpi(request.dpi)) {
        Fail(c, BARLAB_ITF_BAD_OPTIONS, 0,
             "--zpl is for printers of 203, 300 or 600 dpi, not " + std::to_string(request.dpi) +
                 ": give the printer's own resolution");
        return false;
    }
    request.gs1 = itfcode::IsGs1Mode(rules.mode);
    request.svg = kind == kSvg;
    request.png = kind == kPng;
    request.zpl = kind == kZpl;
    const itfcode::ImageSettings settings = itfcode::ResolveImageSettings(request);
    if (!settings.error.empty()) {
        Fail(c, BARLAB_ITF_BAD_OPTIONS, 0, settings.error);
        return false;
    }
    if (!EncodeText(c, text, rules, itf::kCodeBytes))
        return false;
    image.bytes.clear();
    if (c.line.status == itfcode::LineStatus::kEncoded) {
        const std::string_view digits = LineDigits(c);
        std::string whyNot;
        if (kind == kPng) {
            itfcode::PngImages images(*settings.png);
            image.bytes = images.Draw(digits, whyNot);
        } else if (kind == kZpl) {
            itf::ZplWriter writer(*settings.zpl);
            writer.Label(digits, image.bytes, whyNot);
        } else {
            image.bytes = itfcode::SvgImage(digits, settings.svg);
        }
        if (image.bytes.empty()) {
            Fail(c, BARLAB_ITF_TOO_LARGE, 0, whyNot);
            return false;
        }
    }
    image.valid = true;
    image.kind = kind;
    image.mode = mode;
    image.indicator = indicator;
    image.optionsGeneration = c.optionsGeneration;
    image.text.assign(text);
    return true;
}

// Runs `body` with the caller's context or one of its own, and turns a failed allocation into a
// status.
template <typename Body>
int WithContext(Context* context, Body body) {
    try {
        if (context)
            return body(*context);
        Context local;
        return body(local);
    } catch (const std::bad_alloc&) {
        if (context)
            return Fail(*context, BARLAB_ITF_NO_MEMORY, 0, "out of memory");
        return BARLAB_ITF_NO_MEMORY;
    }
}

template <typename Unit>
int Gtin14(Context& c, const Unit* gtin, int length, int indicator, Unit* out, int size) {
    const auto text = CallText(c, gtin, length, out, size);
    if (!text)
        return c.status;
    itfcode::LineRules rules;
    if (!RulesOf(c, BARLAB_ITF_GTIN, indicator, rules))
        return c.status;
    std::array<char, itfcode::kGtin14Digits> digits;
    itfcode::GtinRefusal refusal;
    if (!itfcode::MakeGtin14(*text, rules.indicator, digits, refusal))
        return Fail(c, BARLAB_ITF_REFUSED, refusal.column, std::move(refusal.reason));
    return Succeed(c, PutOut(std::string_view(digits.data(), digits.size()), out, size));
}

// The usual call of a label program, a GTIN-13 for its ITF-14 into a buffer with room: its
// GTIN-14 is the GTIN-13 behind a zero, whose check digit stays valid, encoded by the core's run
// of one text of 14 digits, which verifies the check digit as it encodes and stores the ending
// NUL. Returns the length written, or 0 for anything else and for any refusal (no digit, a wrong
// check digit), which the general path then words.
int EncodeGtin13(const char* text, int length, char* out, int size) {
    constexpr std::size_t kWidth = itfcode::kGtin14Digits;
    // The run stores the stop code and the ending's two bytes as one piece of four.
    constexpr int kRoom = static_cast<int>(2 * itf::CodeLength(kWidth + 1) + 2);
    if (length != 13 || text == nullptr || out == nullptr || size < kRoom)
        return 0;
    alignas(16) char gtin14[16];
#if defined(__SSE2__)
    // The zero and the 13 digits made in a register and stored at once: the encoder reads them
    // back as two blocks of eight at once, which the processor hands on from one store, where
    // from a copy in pieces it would wait for them (longer than the whole encoding takes). The
    // two loads read the caller's 13 bytes, the second overlapping the first on equal bytes.
    const __m128i head = _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text)), 1);
    const __m128i tail =
        _mm_slli_si128(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(text + 5)), 6);
    _mm_store_si128(reinterpret_cast<__m128i*>(gtin14),
                    _mm_or_si128(_mm_or_si128(head, tail), _mm_cvtsi32_si128('0')));
#else
    gtin14[0] = '0';
    std::memcpy(gtin14 + 1, text, 13);
#endif
    constexpr itf::CodeCharacter kNul{{'\0', '\0'}, 0};
    const itf::RunResult run =
        itf::EncodeRun(gtin14, kWidth, kWidth, 1, itf::RunCheck::kVerify,
                       itfcode::CharsetOf(itfcode::Encoding::kUtf8), kNul, out);
    if (run.texts != 1) {
        out[0] = '\0';
        return 0;
    }
    return static_cast<int>(run.bytes);
}

// barlab_itf_encode and _w by the general line rules, which word every refusal. Kept out of
// line, so that the short path of a GTIN-13 does not set up this one's frame.
template <typename Unit>
[[gnu::noinline]] int EncodeByRules(barlab_itf_context* context, const Unit* text, int length,
                                    int mode, int indicator, Unit* out, int size) {
    return WithContext(context, [&](Context& c) {
        itfcode::LineRules rules;
        const auto input = CallText(c, text, length, out, size);
        if (!input || !RulesOf(c, mode, indicator, rules) ||
            !EncodeText(c, *input, rules, CodeCharsetFor<Unit>()))
            return c.status;
        const bool blank = c.line.status == itfcode::LineStatus::kBlank;
        return Succeed(c, PutOut(blank ? std::string_view() : c.line.code, out, size));
    });
}

}  // namespace

extern "C" {

barlab_itf_context* BARLAB_ITF_CALL barlab_itf_context_new(void) {
    return new (std::nothrow) barlab_itf_context();
}

void BARLAB_ITF_CALL barlab_itf_context_free(barlab_itf_context* context) { delete context; }

int BARLAB_ITF_CALL barlab_itf_set_option(barlab_itf_context* context, int option, double value) {
    if (!context)
        return BARLAB_ITF_BAD_ARGUMENT;
    Context& c = *context;
    itfcode::ImageRequest& o = c.options;
    const auto size = [&](const char* name, double least, double most,
                          std::optional<double>& field) {
        if (!(value >= least && value <= most)) {
            return Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                        std::string(name) + " takes a size in mm from " + Number(least) + " to " +
                            Number(most) + "; got " + Number(value));
        }
        field = value;
        return Succeed(c, BARLAB_ITF_OK);
    };
    const auto flag = [&](const char* name, bool& field) {
        if (value != 0 && value != 1)
            return Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                        std::string(name) + " takes 0 or 1; got " + Number(value));
        field = value == 1;
        return Succeed(c, BARLAB_ITF_OK);
    };
    const auto whole = [&](const char* name, int least, int most, auto& field) {
        if (!(value >= least && value <= most) || value != std::floor(value)) {
            return Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                        std::string(name) + " takes a whole number from " + std::to_string(least) +
                            " to " + std::to_string(most) + "; got " + Number(value));
        }
        field = static_cast<int>(value);
        return Succeed(c, BARLAB_ITF_OK);
    };
    ++c.optionsGeneration;
    switch (option) {
        case BARLAB_ITF_X_MM:
            return size("--x-mm", itfcode::kMinModuleMm, itfcode::kMaxModuleMm, o.moduleMm);
        case BARLAB_ITF_HEIGHT_MM:
            return size("--height-mm", itfcode::kMinHeightMm, itfcode::kMaxHeightMm, o.barHeightMm);
        case BARLAB_ITF_BEARER:
            return flag("--bearer", o.bearer);
        case BARLAB_ITF_BEARER_MM:
            return size("--bearer-mm", itfcode::kMinBearerMm, itfcode::kMaxBearerMm, o.bearerMm);
        case BARLAB_ITF_TEXT:
            return flag("--text", o.text);
        case BARLAB_ITF_NO_TEXT:
            return flag("--no-text", o.noText);
        case BARLAB_ITF_BWR_MM:
            return size("--bwr-mm", 0, itfcode::kMaxBarReductionMm, o.barReductionMm);
        case BARLAB_ITF_BWR: {
            std::optional<int> dots;
            const int status = whole("--bwr", 0, itfcode::kMaxBarReductionDots, dots);
            if (status == BARLAB_ITF_OK)
                o.barReductionDots = dots;
            return status;
        }
        case BARLAB_ITF_DPI:
            return whole("--dpi", itfcode::kMinDpi, itfcode::kMaxDpi, o.dpi);
        case BARLAB_ITF_DEPTH:
            if (value != 1 && value != 8)
                return Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                            "--depth takes 1 or 8 (bits a pixel); got " + Number(value));
            o.pngBits = static_cast<int>(value);
            return Succeed(c, BARLAB_ITF_OK);
        case BARLAB_ITF_NO_GS1_LIMITS:
            return flag("--no-gs1-limits", o.noGs1Limits);
        case BARLAB_ITF_BEARER_STYLE:
            if (value != BARLAB_ITF_BEARER_FRAME && value != BARLAB_ITF_BEARER_BARS)
                return Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                            "--bearer-style takes frame (0) or bars (1); got " + Number(value));
            o.bearerBarsOnly = value == BARLAB_ITF_BEARER_BARS;
            o.bearerStyleGiven = true;
            return Succeed(c, BARLAB_ITF_OK);
        case BARLAB_ITF_LABEL_WIDTH_MM:
        case BARLAB_ITF_LABEL_LENGTH_MM: {
            std::optional<double> mm;
            const int status = size("--label-size", itfcode::kMinLabelMm, itfcode::kMaxLabelMm, mm);
            if (status == BARLAB_ITF_OK)
                (option == BARLAB_ITF_LABEL_WIDTH_MM ? o.labelWidthMm : o.labelLengthMm) = *mm;
            return status;
        }
        default:
            return Fail(c, BARLAB_ITF_BAD_ARGUMENT, 0,
                        "option " + std::to_string(option) + " is not an image option");
    }
}

int BARLAB_ITF_CALL barlab_itf_reset_options(barlab_itf_context* context) {
    if (!context)
        return BARLAB_ITF_BAD_ARGUMENT;
    context->options = {};
    ++context->optionsGeneration;
    return Succeed(*context, BARLAB_ITF_OK);
}

int BARLAB_ITF_CALL barlab_itf_status(const barlab_itf_context* context) {
    return context ? context->status : BARLAB_ITF_BAD_ARGUMENT;
}

int BARLAB_ITF_CALL barlab_itf_column(const barlab_itf_context* context) {
    return context ? context->column : 0;
}

int BARLAB_ITF_CALL barlab_itf_reason(const barlab_itf_context* context, char* out, int size) {
    if (!BufferTaken(out, size))
        return BARLAB_ITF_BAD_ARGUMENT;
    return PutText(context ? std::string_view(context->reason) : std::string_view(), out, size);
}

int BARLAB_ITF_CALL barlab_itf_reason_w(const barlab_itf_context* context, barlab_itf_wchar* out,
                                        int size) {
    if (!BufferTaken(out, size))
        return BARLAB_ITF_BAD_ARGUMENT;
    try {
        return PutWideUtf8(context ? std::string_view(context->reason) : std::string_view(), out,
                           size);
    } catch (const std::bad_alloc&) {
        return BARLAB_ITF_NO_MEMORY;
    }
}

int BARLAB_ITF_CALL barlab_itf_version(char* out, int size) {
    if (!BufferTaken(out, size))
        return BARLAB_ITF_BAD_ARGUMENT;
#define BARLAB_ITF_TEXT_OF(n) #n
#define BARLAB_ITF_VERSION_OF(a, b, c) \
    BARLAB_ITF_TEXT_OF(a) "." BARLAB_ITF_TEXT_OF(b) "." BARLAB_ITF_TEXT_OF(c)
    return PutText(
        BARLAB_ITF_VERSION_OF(CODBAR_VERSION_MAJOR, CODBAR_VERSION_MINOR, CODBAR_VERSION_PATCH),
        out, size);
}

int BARLAB_ITF_CALL barlab_itf_version_number(void) {
    return CODBAR_VERSION_MAJOR << 16 | CODBAR_VERSION_MINOR << 8 | CODBAR_VERSION_PATCH;
}

int BARLAB_ITF_CALL barlab_itf_check_digit(barlab_itf_context* context, const char* digits,
                                           int length) {
    return WithContext(context, [&](Context& c) { return CheckDigit(c, digits, length); });
}

int BARLAB_ITF_CALL barlab_itf_check_digit_w(barlab_itf_context* context,
                                             const barlab_itf_wchar* digits, int length) {
    return WithContext(context, [&](Context& c) { return CheckDigit(c, digits, length); });
}

int BARLAB_ITF_CALL barlab_itf_gtin14(barlab_itf_context* context, const char* gtin, int length,
                                      int indicator, char* out, int size) {
    return WithContext(context,
                       [&](Context& c) { return Gtin14(c, gtin, length, indicator, out, size); });
}

int BARLAB_ITF_CALL barlab_itf_gtin14_w(barlab_itf_context* context, const barlab_itf_wchar* gtin,
                                        int length, int indicator, barlab_itf_wchar* out,
                                        int size) {
    return WithContext(context,
                       [&](Context& c) { return Gtin14(c, gtin, length, indicator, out, size); });
}

int BARLAB_ITF_CALL barlab_itf_encode(barlab_itf_context* context, const char* text, int length,
                                      int mode, int indicator, char* out, int size) {
    if (mode == BARLAB_ITF_GTIN && indicator == BARLAB_ITF_NO_INDICATOR) {
        const int written = EncodeGtin13(text, length, out, size);
        if (written > 0)
            return context ? Succeed(*context, written) : written;
    }
    return EncodeByRules(context, text, length, mode, indicator, out, size);
}

int BARLAB_ITF_CALL barlab_itf_encode_w(barlab_itf_context* context, const barlab_itf_wchar* text,
                                        int length, int mode, int indicator, barlab_itf_wchar* out,
                                        int size) {
    return EncodeByRules(context, text, length, mode, indicator, out, size);
}

int BARLAB_ITF_CALL barlab_itf_elements(barlab_itf_context* context, const char* text, int length,
                                        int mode, int indicator, unsigned char* out, int size) {
    return WithContext(context, [&](Context& c) {
        itfcode::LineRules rules;
        const auto input = CallText(c, text, length, out, size);
        if (!input || !RulesOf(c, mode, indicator, rules) ||
            !EncodeText(c, *input, rules, itf::kCodeBytes))
            return c.status;
        if (c.line.status == itfcode::LineStatus::kBlank)
            return Succeed(c, 0);
        const std::string_view digits = LineDigits(c);
        const std::size_t count = itf::ElementCount(digits.size());
        if (count <= static_cast<std::size_t>(size))
            itf::WriteElements(digits, out);
        return Succeed(c, static_cast<int>(count));
    });
}

int BARLAB_ITF_CALL barlab_itf_svg(barlab_itf_context* context, const char* text, int length,
                                   int mode, int indicator, char* out, int size) {
    return WithContext(context, [&](Context& c) {
        const auto input = CallText(c, text, length, out, size);
        if (!input || !DrawImage(c, *input, mode, indicator, kSvg))
            return c.status;
        return Succeed(c, PutText(c.image.bytes, out, size));
    });
}

int BARLAB_ITF_CALL barlab_itf_png(barlab_itf_context* context, const char* text, int length,
                                   int mode, int indicator, unsigned char* out, int size) {
    return WithContext(context, [&](Context& c) {
        const auto input = CallText(c, text, length, out, size);
        if (!input || !DrawImage(c, *input, mode, indicator, kPng))
            return c.status;
        return Succeed(c, PutBytes(c.image.bytes, out, size));
    });
}

int BARLAB_ITF_CALL barlab_itf_zpl(barlab_itf_context* context, const char* text, int length,
                                   int mode, int indicator, char* out, int size) {
    return WithContext(context, [&](Context& c) {
        const auto input = CallText(c, text, length, out, size);
        if (!input || !DrawImage(c, *input, mode, indicator, kZpl))
            return c.status;
        return Succeed(c, PutText(c.image.bytes, out, size));
    });
}

}  // extern "C"
