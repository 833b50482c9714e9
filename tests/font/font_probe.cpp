// Helper for the font scripts (not a test):
//   font_probe encode DIGITS [--key]   prints the code string of DIGITS in UTF-8, then the
//                                      digits it encodes (with the check digit)
//   font_probe sizes [CODES]           for each family and 203, 300 and 600 dpi, the smallest
//                                      point size at which CODES random code strings (200) all
//                                      decode, printed as a Markdown table
//   font_probe print                   prints code strings as a printer does, one job a line on
//                                      standard input: FONT POINTS DPI SPREAD dots|grey DIGITS
//                                      [OUT.pgm]
//                                      (see PrintJob); one line of results each on standard output
// The sizes are found as a print pipeline draws a PDF: unhinted outlines at their fractional
// positions, anti-aliased, read by zbar; a size counts when it and the next three half-point steps
// all decode every code.
#include "font_families.h"
#include "font_raster.h"
#include "itf_encoder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <sstream>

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

// A printer's view of a code string: the outlines drawn as a PDF is printed (unhinted, at their
// fractional positions), then either each device dot inked when the outline covers at least half
// of it ("dots": a thermal or laser printer) or the edges kept where the outline puts them
// ("grey": a device that places edges between dots, which shows the outlines' own widths), and
// then every ink run grown by SPREAD modules (half on each edge) as ink or toner spreads on paper.
// The spread is applied to exact run edges in fractions of a dot, row by row (only the widths
// matter to a scanner), and the page is then seen as grey dots of the covered fraction.
// Reports whether zbar reads the picture and how far each bar and space measured on the middle
// row of the bars is from its nominal width, in modules: "zbar=1 bars=39 bar_mean=+0.003
// bar_max=0.14 space_mean=-0.002 space_max=0.13" (or "elements=N/M" when they cannot be paired up).
std::string PrintJob(const std::string& line) {
    std::istringstream in(line);
    std::string fontPath, mode, digits, out;
    double points = 0, spread = 0;
    int dpi = 0;
    if (!(in >> fontPath >> points >> dpi >> spread >> mode >> digits) || spread < 0 ||
        (mode != "dots" && mode != "grey")) {
        return "error=bad-job";
    }
    const bool grey = mode == "grey";
    in >> out;
    const std::string fileName = std::filesystem::path(fontPath).filename().string();
    const fonttest::Family* family = nullptr;
    for (const fonttest::Family& f : fonttest::kFamilies) {
        if (fileName == f.fileName) {
            family = &f;
        }
    }
    if (family == nullptr) {
        return "error=unknown-font";
    }
    std::string encoded = digits;
    const std::string code = itf::EncodeITF(encoded, false);
    if (code.empty()) {
        return "error=bad-digits";
    }

    fonttest::Face face(fontPath);
    const double ppem = points * dpi / 72.0;
    const double module = ppem / 36.0;  // dots
    FT_Set_Char_Size(face.get(), 0, static_cast<FT_F26Dot6>(std::lround(ppem * 64)), 72, 72);
    PhaseCache glyphs(face.get());
    const double em = face.get()->units_per_EM;
    const int above = static_cast<int>(std::ceil(face.get()->ascender * ppem / em)) + 2;
    const int below = static_cast<int>(std::ceil(-face.get()->descender * ppem / em)) + 2;
    // A margin of light wider than any quiet zone, so that the plain families' zones are whole.
    const int margin = static_cast<int>(std::ceil(12 * module)) + 8;
    FT_Pos width = 0;
    for (const char c : code) {
        width += glyphs.For(static_cast<unsigned char>(c), 0).linearAdvance >> 10;
    }
    fonttest::Picture picture(static_cast<int>(width >> 6) + 2 * margin + 2,
                              above + below + 2 * margin);
    const int baseline = margin + above;
    FT_Pos pen = 64 * margin;
    for (const char c : code) {
        const fonttest::Glyph& g = glyphs.For(static_cast<unsigned char>(c), pen & 63);
        picture.Draw(g, static_cast<int>(pen >> 6), baseline);
        pen += g.linearAdvance >> 10;
    }

    const double grow = spread * module / 2;
    const int barRow =
        baseline -
        static_cast<int>(std::lround((family->BarBottom() + family->BarTop()) / 2 * module));
    std::vector<std::pair<double, double>> measured;
    for (int y = 0; y < picture.height; ++y) {
        std::vector<std::pair<double, double>> runs;
        for (int x = 0; x < picture.width;) {
            // Dots: ink where at least half covered. Grey: the exact edges that the covered
            // fractions of a run's first and last pixels give.
            const bool ink = grey ? picture.At(x, y) < 255 : picture.At(x, y) < 128;
            if (!ink) {
                ++x;
                continue;
            }
            const int first = x;
            while (x < picture.width && (grey ? picture.At(x, y) < 255 : picture.At(x, y) < 128)) {
                ++x;
            }
            double a = first, b = x;
            if (grey) {
                a += picture.At(first, y) / 255.0;
                b -= picture.At(x - 1, y) / 255.0;
            }
            a -= grow;
            b += grow;
            if (!runs.empty() && a <= runs.back().second) {
                runs.back().second = b;
            } else {
                runs.emplace_back(a, b);
            }
        }
        std::vector<double> covered(static_cast<std::size_t>(picture.width), 0.0);
        for (const auto& [a, b] : runs) {
            const int first = std::max(0, static_cast<int>(std::floor(a)));
            const int last = std::min(picture.width - 1, static_cast<int>(std::ceil(b)));
            for (int x = first; x <= last; ++x) {
                covered[static_cast<std::size_t>(x)] +=
                    std::max(0.0, std::min(b, x + 1.0) - std::max(a, 1.0 * x));
            }
        }
        for (int x = 0; x < picture.width; ++x) {
            picture.At(x, y) = static_cast<unsigned char>(
                std::lround(255 * (1 - std::min(1.0, covered[static_cast<std::size_t>(x)]))));
        }
        if (y == barRow) {
            measured = runs;
        }
    }

    std::ostringstream result;
    fonttest::Scanner scanner;
    result << "zbar=" << (scanner.Read(picture) == std::vector<std::string>{"I2/5:" + digits});
    if (!out.empty()) {
        std::ofstream file(out, std::ios::binary);
        file << "P5\n" << picture.width << ' ' << picture.height << "\n255\n";
        file.write(reinterpret_cast<const char*>(picture.pixels.data()),
                   static_cast<std::streamsize>(picture.pixels.size()));
    }

    // Nominal widths: start, the interleaved pairs, stop.
    std::vector<int> nominal(std::begin(itf::kStartElements), std::end(itf::kStartElements));
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        for (int k = 0; k < 5; ++k) {
            nominal.push_back(itf::kDigitElements[digits[i] - '0'][k]);
            nominal.push_back(itf::kDigitElements[digits[i + 1] - '0'][k]);
        }
    }
    nominal.insert(nominal.end(), std::begin(itf::kStopElements), std::end(itf::kStopElements));
    if (family->framed && measured.size() >= 2) {
        measured.erase(measured.begin());  // the vertical bearers
        measured.pop_back();
    }
    if (measured.size() * 2 - 1 != nominal.size()) {
        result << " elements=" << (measured.empty() ? 0 : measured.size() * 2 - 1) << '/'
               << nominal.size();
        return result.str();
    }
    double sums[2] = {0, 0}, maxima[2] = {0, 0};
    for (std::size_t i = 0; i < nominal.size(); ++i) {
        const double w = i % 2 == 0 ? measured[i / 2].second - measured[i / 2].first
                                    : measured[i / 2 + 1].first - measured[i / 2].second;
        const double error = w / module - nominal[i];
        sums[i % 2] += error;
        maxima[i % 2] = std::max(maxima[i % 2], std::abs(error));
    }
    const double bars = static_cast<double>(measured.size());
    char text[160];
    std::snprintf(text, sizeof text,
                  " bars=%zu bar_mean=%+.4f bar_max=%.4f space_mean=%+.4f space_max=%.4f",
                  measured.size(), sums[0] / bars, maxima[0], sums[1] / (bars - 1), maxima[1]);
    result << text;
    return result.str();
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
        if (args.size() == 1 && args[0] == "print") {
            for (std::string line; std::getline(std::cin, line);) {
                std::cout << PrintJob(line) << '\n' << std::flush;
            }
            return 0;
        }
    } catch (const std::exception& e) {
        std::cerr << "font_probe: " << e.what() << '\n';
        return 1;
    }
    std::cerr << "usage: font_probe encode DIGITS [--key] | font_probe sizes [CODES] | font_probe "
                 "print\n";
    return 2;
}
