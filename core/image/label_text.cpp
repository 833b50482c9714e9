/*
 * Reads the font built into the program, checks text against it, fits lines into a label and cuts
 * the font down to the glyphs used. The font is parsed once, and measuring, checking and fitting
 * all go through that one instance. A line should pass CheckTextLine first; PlanText then picks
 * one size for the whole block, and FitLine and BaselineMm work from that plan. FitLine yields
 * glyph numbers of the full font, which Subset keeps unchanged.
 */
#include "label_text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "utf8.h"

namespace itf {
namespace {

constexpr unsigned char kFontBytes[] = {
#include "label_text_font.inc"
};

// A point is 1/72 inch, about 0.353 mm, so 6 pt is about 2.12 mm.
constexpr double kPointMm = 25.4 / 72;
constexpr char32_t kEllipsis = 0x2026;

double PtToMm(double pt) { return pt * kPointMm; }

// The wider reads below all come down to this one, so its bounds check covers them: a truncated
// table throws instead of being read past its end.
unsigned U8(std::string_view b, std::size_t at) {
    if (at >= b.size())
        throw std::runtime_error("the label font is cut short");
    return static_cast<unsigned char>(b[at]);
}
unsigned U16(std::string_view b, std::size_t at) { return (U8(b, at) << 8) | U8(b, at + 1); }
// The cast through 16 bits restores the sign: 0xFFFE becomes -2, as descents and the lower edges
// of boxes need.
int S16(std::string_view b, std::size_t at) { return static_cast<std::int16_t>(U16(b, at)); }
std::uint32_t U32(std::string_view b, std::size_t at) {
    return (static_cast<std::uint32_t>(U16(b, at)) << 16) | U16(b, at + 2);
}

// Overwrites in place, high byte first; the string must already reach at + 2 bytes, as it is not
// grown here.
void Put16(std::string& b, std::size_t at, unsigned v) {
    b[at] = static_cast<char>((v >> 8) & 0xFF);
    b[at + 1] = static_cast<char>(v & 0xFF);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
    Put16(b, at, v >> 16);
    Put16(b, at + 2, v & 0xFFFF);
}

// The font format's checksum: big-endian 32-bit words added modulo 2^32, the last one filled up
// with zeros. Bytes 01 02 03 04 05 give 0x01020304 + 0x05000000 = 0x06020304.
std::uint32_t Checksum(std::string_view b, std::size_t offset, std::size_t length) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; i += 4) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < 4; ++k)
            word =
                (word << 8) | (i + k < length ? static_cast<unsigned char>(b[offset + i + k]) : 0);
        sum += word;
    }
    return sum;
}

// The characters that JavaScript's \s matches, which the cut drops at the end of a line.
bool IsSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
           c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

// Characters that NFC changes where the font could print the result: the combining accents
// (which compose with the letter before; the font holds none of its own) and the singletons NFC
// replaces by a character the font holds (Greek ano teleia, the ohm, kelvin and angstrom signs...).
bool NotComposed(char32_t c) {
    return (c >= 0x0300 && c <= 0x036F) || c == 0x0374 || c == 0x037E || c == 0x0387 ||
           c == 0x2000 || c == 0x2001 || c == 0x2126 || c == 0x212A || c == 0x212B;
}

std::string CodePoint(char32_t c) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(c));
    return text;
}

// A character as a message names it: itself in quotes and its code point.
std::string CharacterName(std::string_view utf8, char32_t c) {
    // Control characters would garble the message, so they appear by code point alone: a tab gives
    // (U+0009), the letter A gives "A" (U+0041).
    const bool shown = !(c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0));
    std::string name;
    if (shown) {
        name = "\"";
        name += utf8;
        name += "\" ";
    }
    return name + "(" + CodePoint(c) + ")";
}

// The height comes from the font's bounding box, not its ascent, so that accents and descenders
// stay inside their slot. A box from -250 to 1000 at 1000 units per em makes a 10 pt slot 12.5 pt
// high, about 4.41 mm.
double SlotHeightMm(double size) {
    const LabelFont& font = LabelFont::Get();
    return PtToMm((static_cast<double>(font.Bbox()[3] - font.Bbox()[1]) / font.UnitsPerEm()) *
                  size);
}

std::string Fixed1(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

}  // namespace

const LabelFont& LabelFont::Get() {
    // Built on the first call and kept until the program ends. The size is passed explicitly
    // because font data contains zero bytes, which would end a C string.
    static const LabelFont font(
        std::string(reinterpret_cast<const char*>(kFontBytes), sizeof kFontBytes));
    return font;
}

LabelFont::LabelFont(std::string bytes) : bytes_(std::move(bytes)) {
    // Views the member, not the parameter, whose content has just been moved away.
    const std::string_view b = bytes_;
    const unsigned count = U16(b, 4);
    for (unsigned i = 0; i < count; ++i) {
        // The file header takes 12 bytes and each directory record 16: tag, checksum, offset,
        // length. Record 2 thus starts at byte 44.
        const std::size_t at = 12 + 16 * std::size_t{i};
        const std::uint32_t offset = U32(b, at + 8), length = U32(b, at + 12);
        // Comparing with the bytes left after the offset avoids adding two 32-bit values, whose
        // sum could wrap and pass the test.
        if (offset > b.size() || length > b.size() - offset)
            throw std::runtime_error("the label font has a table past its end");
        tables_.emplace_back(std::string(b.substr(at, 4)), b.substr(offset, length));
    }
    const std::string_view head = Table("head");
    unitsPerEm_ = static_cast<int>(U16(head, 18));
    // The order is xMin, yMin, xMax, yMax, so that indices 1 and 3 are the lower and upper edges
    // the slot height uses.
    for (int k = 0; k < 4; ++k) bbox_[k] = S16(head, 36 + 2 * static_cast<std::size_t>(k));
    longLoca_ = S16(head, 50) == 1;
    const std::string_view hhea = Table("hhea");
    ascent_ = S16(hhea, 4);
    descent_ = S16(hhea, 6);
    const unsigned metrics = U16(hhea, 34);
    const unsigned glyphs = U16(Table("maxp"), 4);
    const std::string_view hmtx = Table("hmtx");
    advances_.resize(glyphs);
    for (unsigned g = 0; g < glyphs; ++g)
        advances_[g] = static_cast<int>(U16(hmtx, 4 * std::size_t{std::min(g, metrics - 1)}));
    const std::string_view os2 = Table("OS/2");
    // The cap height field exists only from version 2 of this table on; older ones fall back to
    // the ascent.
    capHeight_ = U16(os2, 0) >= 2 ? S16(os2, 88) : ascent_;

    // The Windows Unicode subtables: format 12 (every plane) when there is one, else format 4.
    const std::string_view cmap = Table("cmap");
    // Zero means not found: the cmap's own header sits at offset 0, so no subtable can start
    // there.
    std::size_t bmp = 0, full = 0;
    for (unsigned i = 0; i < U16(cmap, 2); ++i) {
        const unsigned platform = U16(cmap, 4 + 8 * std::size_t{i});
        const unsigned encoding = U16(cmap, 6 + 8 * std::size_t{i});
        const std::uint32_t offset = U32(cmap, 8 + 8 * std::size_t{i});
        if (platform == 3 && encoding == 1 && U16(cmap, offset) == 4)
            bmp = offset;
        if (platform == 3 && encoding == 10 && U16(cmap, offset) == 12)
            full = offset;
    }
    const auto add = [&](char32_t c, unsigned glyph) {
        // Characters without a real glyph stay out of the map, so that GlyphOf gives 0 for them
        // and CheckTextLine reports them.
        if (glyph != 0 && glyph < glyphs)
            cmap_.emplace_back(c, static_cast<std::uint16_t>(glyph));
    };
    if (full != 0) {
        const std::uint32_t groups = U32(cmap, full + 12);
        for (std::uint32_t g = 0; g < groups; ++g) {
            const std::size_t at = full + 16 + 12 * std::size_t{g};
            const std::uint32_t start = U32(cmap, at), end = U32(cmap, at + 4);
            const std::uint32_t first = U32(cmap, at + 8);
            // A group maps consecutive characters to consecutive glyphs: start 0x41 with first
            // glyph 36 gives 0x43 glyph 38. The bound 0x10FFFF also ends the loop when `end` is
            // the largest 32-bit value, where `c` would wrap to 0.
            for (std::uint32_t c = start; c <= end && c <= 0x10FFFF; ++c) add(c, first + c - start);
        }
    } else if (bmp != 0) {
        const std::size_t segments = U16(cmap, bmp + 6) / 2;
        // The extra 2 skips the padding word that format 4 puts between the end codes and the
        // start codes.
        const std::size_t ends = bmp + 14, starts = ends + 2 * segments + 2;
        const std::size_t deltas = starts + 2 * segments, ranges = deltas + 2 * segments;
        for (std::size_t s = 0; s < segments; ++s) {
            const unsigned end = U16(cmap, ends + 2 * s), start = U16(cmap, starts + 2 * s);
            const int delta = S16(cmap, deltas + 2 * s);
            const unsigned range = U16(cmap, ranges + 2 * s);
            for (unsigned c = start; c <= end && c != 0xFFFF; ++c) {
                // A zero range adds the delta modulo 65536: character 65 with delta -29 is glyph
                // 36. Otherwise the range is a byte distance counted from its own place in the
                // array, hence the base ranges + 2 * s.
                unsigned glyph =
                    range == 0 ? (c + static_cast<unsigned>(delta)) & 0xFFFF
                               : U16(cmap, ranges + 2 * s + range + 2 * std::size_t{c - start});
                // A stored 0 means no glyph and must stay 0; adding the delta would turn it into
                // an unrelated one.
                if (range != 0 && glyph != 0)
                    glyph = (glyph + static_cast<unsigned>(delta)) & 0xFFFF;
                add(c, glyph);
            }
        }
    } else {
        throw std::runtime_error("the label font has no Unicode cmap of format 4 or 12");
    }
    // GlyphOf's binary search relies on this order, and CharOf on it to return the lowest
    // character of a shared glyph.
    std::sort(cmap_.begin(), cmap_.end());
}

std::string_view LabelFont::Table(std::string_view tag) const {
    for (const auto& [name, body] : tables_) {
        if (name == tag)
            return body;
    }
    throw std::runtime_error("the label font has no " + std::string(tag) + " table");
}

std::uint16_t LabelFont::GlyphOf(char32_t c) const {
    // No entry holds glyph 0, so the pair with 0 sorts just before the entry of `c`, if there is
    // one.
    const auto it = std::lower_bound(cmap_.begin(), cmap_.end(), std::pair{c, std::uint16_t{0}});
    return it != cmap_.end() && it->first == c ? it->second : 0;
}

char32_t LabelFont::CharOf(std::uint16_t glyph) const {
    for (const auto& [c, g] : cmap_) {
        if (g == glyph)
            return c;
    }
    return 0;
}

std::string_view LabelFont::Glyph(std::uint16_t glyph) const {
    const std::string_view loca = Table("loca");
    const auto at = [&](std::size_t g) -> std::size_t {
        // The short form stores half of each offset, the long form the offset itself.
        return longLoca_ ? U32(loca, 4 * g) : 2 * std::size_t{U16(loca, 2 * g)};
    };
    // A glyph's length is the distance to the next entry, which is why loca has one entry more
    // than there are glyphs. Equal offsets, as for a space, give an empty view.
    const std::size_t start = at(glyph), end = at(std::size_t{glyph} + 1);
    const std::string_view glyf = Table("glyf");
    if (end < start || end > glyf.size())
        throw std::runtime_error("the label font has a glyph past its glyf table");
    return glyf.substr(start, end - start);
}

// Unused glyphs are emptied, not removed, so glyph numbers keep their meaning in the text already
// drawn, in the copied cmap and hmtx and inside composite glyphs.
std::string LabelFont::Subset(const std::set<std::uint16_t>& used) const {
    std::set<std::uint16_t> keep(used);
    // Glyph 0 is the one shown for missing characters, and a font must have it.
    keep.insert(0);
    // The parts of composite glyphs, and theirs.
    std::vector<std::uint16_t> todo(keep.begin(), keep.end());
    while (!todo.empty()) {
        const std::string_view data = Glyph(todo.back());
        todo.pop_back();
        // A negative contour count marks a composite glyph; simple and empty ones have no parts to
        // follow.
        if (data.size() < 10 || S16(data, 0) >= 0)
            continue;
        for (std::size_t p = 10, more = 1; more != 0;) {
            const unsigned flags = U16(data, p);
            const auto part = static_cast<std::uint16_t>(U16(data, p + 2));
            // Only a part seen for the first time is queued, so shared parts are walked once and
            // the loop ends even if parts refer to each other.
            if (keep.insert(part).second)
                todo.push_back(part);
            // Steps over one part: flags and glyph number, two arguments as words or bytes, then
            // no scale, one, two or a 2 × 2 matrix. Flags 0x21 mean 4 + 4 bytes and another part
            // after them.
            p += 4 + ((flags & 0x1) != 0 ? 4 : 2) +
                 ((flags & 0x8) != 0    ? 2
                  : (flags & 0x40) != 0 ? 4
                  : (flags & 0x80) != 0 ? 8
                                        : 0);
            more = flags & 0x20;
        }
    }
    const std::size_t glyphs = advances_.size();
    std::string glyf, loca(4 * (glyphs + 1), '\0');
    for (std::size_t g = 0; g < glyphs; ++g) {
        Put32(loca, 4 * g, static_cast<std::uint32_t>(glyf.size()));
        if (keep.count(static_cast<std::uint16_t>(g)) == 0)
            continue;
        glyf += Glyph(static_cast<std::uint16_t>(g));
        // Pads to a multiple of 4, 13 bytes becoming 16, so every glyph starts aligned.
        glyf.resize((glyf.size() + 3) & ~std::size_t{3}, '\0');
    }
    Put32(loca, 4 * glyphs, static_cast<std::uint32_t>(glyf.size()));
    std::string head(Table("head"));
    // The checksum field must be zero while the sums below are taken; its value is filled in last.
    Put32(head, 8, 0);
    // The new loca has 32-bit offsets whatever the source used, so head has to say so.
    Put16(head, 50, 1);

    std::vector<std::pair<std::string, std::string_view>> tables;
    for (const auto& [tag, body] : tables_) {
        static constexpr std::string_view kKept[] = {"OS/2", "cmap", "glyf", "head", "hhea",
                                                     "hmtx", "loca", "maxp", "name", "post"};
        if (std::find(std::begin(kKept), std::end(kKept), tag) == std::end(kKept))
            continue;
        tables.emplace_back(tag, tag == "glyf"   ? std::string_view(glyf)
                                 : tag == "loca" ? std::string_view(loca)
                                 : tag == "head" ? std::string_view(head)
                                                 : body);
    }
    // The format wants directory records in ascending tag order, as readers may search them by
    // halves.
    std::sort(tables.begin(), tables.end());
    const std::size_t count = tables.size();
    std::size_t size = 12 + 16 * count;
    for (const auto& t : tables) size += (t.second.size() + 3) & ~std::size_t{3};
    std::string out(size, '\0');
    // Finds the largest power of two within the count for the header's search fields: 10 tables
    // give shift 3, a search range of 16 * 8 = 128 and a rest of 16 * 2 = 32.
    unsigned shift = 0;
    while ((std::size_t{1} << (shift + 1)) <= count) ++shift;
    Put32(out, 0, 0x00010000);
    Put16(out, 4, static_cast<unsigned>(count));
    Put16(out, 6, 16u << shift);
    Put16(out, 8, shift);
    Put16(out, 10, static_cast<unsigned>(16 * (count - (std::size_t{1} << shift))));
    std::size_t offset = 12 + 16 * count, headOffset = 0;
    for (std::size_t i = 0; i < count; ++i) {
        const auto& [tag, body] = tables[i];
        out.replace(offset, body.size(), body);
        out.replace(12 + 16 * i, 4, tag);
        Put32(out, 12 + 16 * i + 4, Checksum(out, offset, body.size()));
        Put32(out, 12 + 16 * i + 8, static_cast<std::uint32_t>(offset));
        Put32(out, 12 + 16 * i + 12, static_cast<std::uint32_t>(body.size()));
        if (tag == "head")
            headOffset = offset;
        offset += (body.size() + 3) & ~std::size_t{3};
    }
    // Makes the whole file add up to the constant the format prescribes. It has to come after
    // every table, directory record and checksum is written.
    Put32(out, headOffset + 8, 0xB1B0AFBAu - Checksum(out, 0, out.size()));
    return out;
}

// Stops at the first problem. `k` counts characters from 1 and `at` bytes from 0: in "éx" the x is
// character 2 at byte 2.
std::optional<TextLineProblem> CheckTextLine(std::string_view utf8) {
    const LabelFont& font = LabelFont::Get();
    std::size_t k = 0;
    for (std::size_t at = 0; at < utf8.size();) {
        ++k;
        const auto [c, length] = DecodeUtf8(utf8, at);
        if (length == 0)
            return TextLineProblem{k, at, "a byte that is no UTF-8"};
        const std::string_view shown = utf8.substr(at, length);
        // Tested before the font lookup, so that a separate accent gets the advice to compose the
        // text and not the message about a missing character.
        if (NotComposed(c)) {
            return TextLineProblem{k, at,
                                   CharacterName(shown, c) +
                                       " is not in composed form: save the text in "
                                       "composed form (NFC), a letter and its accent as one "
                                       "character"};
        }
        if (font.GlyphOf(c) == 0) {
            return TextLineProblem{k, at,
                                   CharacterName(shown, c) +
                                       " is not in the labels' font (Latin, Greek, Cyrillic and "
                                       "common symbols)"};
        }
        at += length;
    }
    return std::nullopt;
}

TextPlan PlanText(int count, double labelWidth, double labelHeight, double symbolHeight,
                  std::string* problem) {
    if (count == 0)
        return {0, 0, (labelHeight - symbolHeight) / 2, labelWidth};
    const double room = labelHeight - kTextMarginMm - kTextGapMm - symbolHeight;
    // Tries sizes from the largest down, so the first whose block fits is the largest possible;
    // all lines of a label start from it.
    for (double size = kTextMostPt; size >= kTextLeastPt; size -= kTextStepPt) {
        const double block = count * SlotHeightMm(size);
        if (block <= room) {
            const double top = kTextMarginMm + block + kTextGapMm;
            // Centres the symbol in the height left below the text: a 60 mm label with top 20 and
            // a 30 mm symbol puts it at 20 + 10 / 2 = 25 mm.
            return {count, size, top + (labelHeight - top - symbolHeight) / 2,
                    labelWidth - 2 * kTextMarginMm};
        }
    }
    if (problem != nullptr) {
        const double lines = count * SlotHeightMm(kTextLeastPt);
        const double needed = kTextMarginMm + lines + kTextGapMm + symbolHeight;
        *problem = std::string("no room for ") +
                   (count == 1 ? "a text line" : std::to_string(count) + " text lines") +
                   " at 6 pt: the label is " + Fixed1(labelHeight) + " mm high and needs " +
                   Fixed1(needed) + " mm (the symbol " + Fixed1(symbolHeight) + " mm, the lines " +
                   Fixed1(lines) + " mm, margin and gap " + Fixed1(kTextMarginMm + kTextGapMm) +
                   " mm): take a smaller module, a taller label or fewer lines";
    }
    // A size of 0 with a count above 0 tells the caller that nothing fits, even when it passed no
    // `problem`.
    return {count, 0, 0, 0};
}

FittedLine FitLine(std::string_view utf8, const TextPlan& plan) {
    const LabelFont& font = LabelFont::Get();
    const double upem = font.UnitsPerEm();
    // Gives the room in font units, so one sum of advances serves every size. A width of 25.4 mm
    // is 72 pt, at 6 pt 12 em, or 12000 units at 1000 per em.
    const auto roomAt = [&](double size) { return (plan.width / PtToMm(size)) * upem; };
    const double leastRoom = roomAt(kTextLeastPt);
    FittedLine fitted;
    struct Char {
        std::uint16_t glyph;
        std::size_t at, length;
        char32_t c;
    };
    std::vector<Char> chars;
    for (std::size_t at = 0; at < utf8.size();) {
        const Utf8Char decoded = DecodeUtf8(utf8, at);
        const char32_t c = decoded.c;
        const std::size_t length = decoded.length == 0 ? 1 : decoded.length;  // refused before
        chars.push_back({font.GlyphOf(c), at, length, c});
        at += length;
    }
    double width = 0;
    bool fits = true;
    for (const Char& c : chars) {
        width += font.Advance(c.glyph);
        // Whether a line is cut depends on the least size alone; a line too wide there fits at no
        // larger size.
        if (width > leastRoom) {
            fits = false;
            break;
        }
    }
    if (fits) {
        // Shrinks this line only; the slots keep the plan's size. The test above ensures that the
        // line fits by the least size.
        double size = plan.size;
        while (size > kTextLeastPt && width > roomAt(size)) size -= kTextStepPt;
        for (const Char& c : chars) fitted.glyphs.push_back(c.glyph);
        fitted.text = utf8;
        fitted.size = size;
        fitted.width = PtToMm(size) * (width / upem);
        return fitted;
    }
    const std::uint16_t ellipsis = font.GlyphOf(kEllipsis);
    // The ellipsis is counted first, so that its room is reserved before any character is taken.
    double used = font.Advance(ellipsis);
    std::size_t end = 0;
    for (const Char& c : chars) {
        const double a = font.Advance(c.glyph);
        if (used + a > leastRoom)
            break;
        used += a;
        ++end;
    }
    // Drops spaces before the ellipsis, so that it follows the last word directly, and takes their
    // width back so that the reported width matches the glyphs.
    while (end > 0 && IsSpace(chars[end - 1].c)) {
        --end;
        used -= font.Advance(chars[end].glyph);
    }
    for (std::size_t i = 0; i < end; ++i) fitted.glyphs.push_back(chars[i].glyph);
    fitted.glyphs.push_back(ellipsis);
    // Cuts after the last whole character kept, by its byte position; if none fits, the ellipsis
    // stands alone.
    fitted.text = utf8.substr(0, end == 0 ? 0 : chars[end - 1].at + chars[end - 1].length);
    AppendUtf8(fitted.text, kEllipsis);
    fitted.size = kTextLeastPt;
    fitted.width = PtToMm(kTextLeastPt) * (used / upem);
    fitted.cut = true;
    return fitted;
}

// `index` counts from 0 and the result from the label's top edge down. The baseline lies below its
// slot's top by the upper part of the bounding box, so the tallest glyph just touches the slot's
// edge.
double BaselineMm(const TextPlan& plan, int index) {
    const LabelFont& font = LabelFont::Get();
    return kTextMarginMm + index * SlotHeightMm(plan.size) +
           PtToMm((static_cast<double>(font.Bbox()[3]) / font.UnitsPerEm()) * plan.size);
}

}  // namespace itf
