// Helper for the font scripts (not a test):
//   font_probe encode DIGITS [--key]   prints the code string of DIGITS in UTF-8, then the
//                                      digits it encodes (with the check digit)
//   font_probe sizes [CODES]           for each family and 203, 300 and 600 dpi, the smallest
//                                      point size at which CODES random code strings (200) all
//                                      decode, printed as a Markdown table
// The sizes are found as a print pipeline draws a PDF: unhinted outlines at their fractional
// positions, anti-aliased, read by zbar; a size counts when it and the next three half-point steps
// all decode every code.
#include "font_families.h"
#include "font_raster.h"
#include "itf_encoder.h"

#include <cstdio>
#include <iostream>
#include <random>

namespace {

std::string Utf8(const std::string& code) {
    std::string out;
    for (const char c : code) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

// Glyphs rendered unhinted at each 1/64-pixel phase, once.
class PhaseCache {
  public:
    explicit PhaseCache(FT_Face face) : face_(face) {}
    const fonttest::Glyph& For(unsigned char code, FT_Pos phase) {
        const int key = code * 64 + static_cast<int>(phase);
        auto it = glyphs_.find(key);
        if (it == glyphs_.end()) {
            it = glyphs_
                     .emplace(key, fonttest::Render(face_, FT_Get_Char_Index(face_, code),
                                                    FT_LOAD_NO_HINTING, phase))
                     .first;
        }
        return it->second;
    }

  private:
    FT_Face face_;
    std::map<int, fonttest::Glyph> glyphs_;
};

bool AllDecode(const fonttest::Family& family, double points, int dpi,
               const std::vector<std::pair<std::string, std::string>>& codes) {
    fonttest::Face face(family.Path());
    const double ppem = points * dpi / 72.0;
    FT_Set_Char_Size(face.get(), 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
    PhaseCache glyphs(face.get());
    fonttest::Scanner scanner;
    const double em = face.get()->units_per_EM;
    const int above = static_cast<int>(std::ceil(face.get()->ascender * ppem / em)) + 2;
    const int below = static_cast<int>(std::ceil(-face.get()->descender * ppem / em)) + 2;
    for (const auto& [digits, code] : codes) {
        constexpr int kMargin = 8;
        FT_Pos width = 0;
        for (const char c : code) {
            width += glyphs.For(static_cast<unsigned char>(c), 0).linearAdvance >> 10;
        }
        fonttest::Picture picture(static_cast<int>(width >> 6) + 2 * kMargin + 2,
                                  above + below + 2 * kMargin);
        FT_Pos pen = 64 * kMargin;
        for (const char c : code) {
            const fonttest::Glyph& g = glyphs.For(static_cast<unsigned char>(c), pen & 63);
            picture.Draw(g, static_cast<int>(pen >> 6), kMargin + above);
            pen += g.linearAdvance >> 10;
        }
        if (scanner.Read(picture) != std::vector<std::string>{"I2/5:" + digits}) {
            return false;
        }
    }
    return true;
}

int Sizes(int count) {
    std::mt19937 random(20261222);
    std::uniform_int_distribution<int> length(1, 30), digit(0, 9), coin(0, 1);
    std::vector<std::pair<std::string, std::string>> codes;
    while (static_cast<int>(codes.size()) < count) {
        const bool itf14 = codes.size() % 2 == 0;
        std::string digits;
        for (int n = itf14 ? 13 : length(random); n > 0; --n) {
            digits.push_back(static_cast<char>('0' + digit(random)));
        }
        const std::string code = itf::EncodeITF(digits, itf14 || coin(random) == 1);
        if (!code.empty()) {
            codes.emplace_back(digits, code);
        }
    }
    constexpr int kDpis[] = {203, 300, 600};
    std::cout << "| Family | 203 dpi | 300 dpi | 600 dpi |\n|---|---|---|---|\n";
    for (const fonttest::Family& family : fonttest::kFamilies) {
        std::cout << "| " << family.name;
        for (const int dpi : kDpis) {
            double found = 0;
            for (double points = 2.0; points <= 100.0 && found == 0; points += 0.5) {
                bool ok = true;
                for (int step = 0; step < 4 && ok; ++step) {
                    ok = AllDecode(family, points + 0.5 * step, dpi, codes);
                }
                if (ok) {
                    found = points;
                }
            }
            std::cout << " | ";
            if (found == 0) {
                std::cout << "none up to 100 pt";
            } else {
                std::printf("%.1f pt", found);
                std::fflush(stdout);
            }
        }
        std::cout << " |\n" << std::flush;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() >= 2 && args[0] == "encode" && (args.size() == 2 || args[2] == "--key")) {
            std::string digits = args[1];
            const std::string code = itf::EncodeITF(digits, args.size() == 3);
            if (code.empty()) {
                std::cerr << "font_probe: cannot encode '" << args[1] << "'\n";
                return 1;
            }
            std::cout << Utf8(code) << '\n' << digits << '\n';
            return 0;
        }
        if (!args.empty() && args[0] == "sizes" && args.size() <= 2) {
            const int count = args.size() == 2 ? std::stoi(args[1]) : 200;
            if (count < 1) {
                // With no codes every size would "decode".
                std::cerr << "font_probe: sizes needs at least one code, not " << args[1] << '\n';
                return 2;
            }
            return Sizes(count);
        }
    } catch (const std::exception& e) {
        std::cerr << "font_probe: " << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: font_probe encode DIGITS [--key] | font_probe sizes [CODES]\n";
    return 2;
}
