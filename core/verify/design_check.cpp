/*
 * Judges an ITF-14 design by GS1's limits and proposes sizes that would meet them. The figures
 * come from a symbol measured in an image (FiguresOfImage) or from a font family recognised by its
 * name (FontFamily, then FiguresOfFont), and CheckDesign treats both alike. NearestFontSizes sends
 * candidate sizes back through FiguresOfFont and CheckDesign, while NearestImageModules looks at
 * the module's range alone. Nothing is kept between calls.
 */
#include "design_check.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "gtin.h"
#include "itf14_gs1.h"
#include "itf_elements.h"

namespace itf::verify {
namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kPointsPerInch = 72;
constexpr double kModulesPerEm = 36;

std::string Fixed(double value, int decimals) {
    char text[48];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Lower(std::string s) {
    // std::tolower is undefined for negative values, which a plain char above 127 may have, hence
    // the cast to unsigned char.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

DesignReport CheckDesign(const DesignFigures& f, bool plate) {
    DesignReport report;
    // Adds one rule's line and folds its verdict into the report: once a rule has failed, no later
    // pass can turn report.pass back to true.
    const auto line = [&](std::string rule, bool pass, std::string measured, std::string figure) {
        report.lines.push_back({std::move(rule), pass, std::move(measured), std::move(figure)});
        report.pass = report.pass && pass;
    };
    const double mil = f.moduleMm / 0.0254;
    // The limits are widened by half of the last decimal shown, here and in the rules below, so
    // that a figure that prints as the limit is not failed: 1.0163 mm shows as 1.016 and passes.
    line("module",
         f.moduleMm >= kGs1Itf14MinModuleMm - 5e-4 && f.moduleMm <= kGs1MaxModuleMm + 5e-4,
         Fixed(f.moduleMm, 3) + " mm (" + Fixed(mil, 1) + " mil)",
         Fixed(kGs1Itf14MinModuleMm, 3) + " to " + Fixed(kGs1MaxModuleMm, 3) + " mm");

    // With a tolerance of 0.4, 3.3 dots a module pass (0.3 off) and 3.5 fail. A module of 0.3 dots
    // is also only 0.3 off, but its nearest whole number is 0, so the rule asks for at least 1 as
    // well.
    const double nearest = std::round(f.dotsPerModule);
    const double off = std::abs(f.dotsPerModule - nearest);
    std::string dots = Fixed(f.dotsPerModule, 2) + " dots at " + std::to_string(f.dpi) + " dpi";
    // From here on the fraction shows in two decimals, so the two widths are named: 3.30 dots
    // print as 3 and 4.
    if (off >= 0.005) {
        dots += ": elements print at " + Fixed(std::floor(f.dotsPerModule), 0) + " and " +
                Fixed(std::floor(f.dotsPerModule) + 1, 0) + " dots a module";
    }
    line("dots", nearest >= 1 && off < kWholeDotTolerance, dots,
         "a whole number of printer dots a module (within " + Fixed(kWholeDotTolerance, 1) +
             " dot)");

    line("ratio", f.ratio >= kGs1MinRatio - 0.005 && f.ratio <= kGs1MaxRatio + 0.005,
         Fixed(f.ratio, 2) + " as printed",
         Fixed(kGs1MinRatio, 2) + " to " + Fixed(kGs1MaxRatio, 1));

    const auto quiet = [](double modules, bool atEdge) {
        return Fixed(modules, 1) + "X" + (atEdge ? " (to the image's edge)" : "");
    };
    // The narrower side decides, though both are reported.
    line("quiet-zones",
         std::min(f.quietLeftModules, f.quietRightModules) >= kGs1MinQuietModules - 0.05,
         quiet(f.quietLeftModules, f.quietLeftAtEdge) + " left, " +
             quiet(f.quietRightModules, f.quietRightAtEdge) + " right",
         "at least " + Fixed(kGs1MinQuietModules, 0) + "X on each side");

    line("bar-height", f.barHeightMm >= kGs1Itf14MinBarHeightMm - 0.005,
         Fixed(f.barHeightMm, 2) + " mm", "at least " + Fixed(kGs1Itf14MinBarHeightMm, 2) + " mm");

    const double bearerModules = f.moduleMm > 0 ? f.bearerMm / f.moduleMm : 0;
    // On plates the bearer has a fixed thickness in millimetres; otherwise the need grows with the
    // module, so a 0.5 mm module asks for 1 mm. The width in modules above is only for the text
    // shown.
    const double needMm = plate ? kGs1CorrugatedBearerMm : kGs1MinBearerModules * f.moduleMm;
    std::string bearer =
        f.bearer == DesignFigures::Bearer::kNone
            ? "none"
            : std::string(f.bearer == DesignFigures::Bearer::kFrame ? "frame "
                                                                    : "bars over and under ") +
                  Fixed(bearerModules, 1) + "X (" + Fixed(f.bearerMm, 2) + " mm)";
    line("bearer", f.bearer != DesignFigures::Bearer::kNone && f.bearerMm >= needMm - 0.005, bearer,
         plate
             ? "a frame or bars over and under, at least " + Fixed(kGs1CorrugatedBearerMm, 2) +
                   " mm (printing plates on corrugated board)"
             : "a frame or bars over and under, at least " + Fixed(kGs1MinBearerModules, 0) + "X");

    line("text", f.text, f.text ? "digits beside the bars" : "none found",
         "the digits in clear, under or over the bars");

    // A font's figures carry no digits, so its report has neither of these two lines.
    if (f.hasDigits) {
        line("digits", f.digits.size() == itfcode::kGtin14Digits,
             std::to_string(f.digits.size()) + " digits: " + f.digits, "14 digits (a GTIN-14)");
        // Gtin14 also takes 8, 12 and 13 digits, so it is asked only about 14; for other lengths
        // the line above has already failed. No indicator is passed, because a 14-digit GTIN given
        // one is refused.
        if (f.digits.size() == itfcode::kGtin14Digits) {
            const itfcode::Gtin14Result gtin = itfcode::Gtin14(f.digits, std::nullopt);
            line("check-digit", !gtin.gtin14.empty(),
                 gtin.gtin14.empty() ? gtin.refusal.reason : "right (" + f.digits.substr(13) + ")",
                 "GS1's modulo-10 check digit");
        }
    }
    return report;
}

DesignFigures FiguresOfImage(const FoundSymbol& s, double dpi) {
    DesignFigures f;
    const double module = s.ModulePixels();
    // One pixel is one dot: at 300 dpi a dot is 0.0847 mm, so a 12-pixel module is 1.016 mm.
    const double mmPerDot = kMmPerInch / dpi;
    // Rounded for display only; the millimetre figures use `dpi` as given.
    f.dpi = static_cast<int>(std::lround(dpi));
    f.dotsPerModule = module;
    f.moduleMm = module * mmPerDot;
    f.ratio = s.WideNarrowRatio();
    f.quietLeftModules = s.quietLeftEveryRow / module;
    f.quietRightModules = s.quietRightEveryRow / module;
    // The edge flag goes with quietLeft, so it is carried over only where the width used here is
    // the same one.
    f.quietLeftAtEdge = s.quietLeftAtEdge && s.quietLeftEveryRow == s.quietLeft;
    f.quietRightAtEdge = s.quietRightAtEdge && s.quietRightEveryRow == s.quietRight;
    f.barHeightMm = (s.shortestBarBottom - s.shortestBarTop) * mmPerDot;
    // A bar on one side alone counts as no bearer and leaves bearerMm at 0. A frame needs all four
    // sides, and its thinnest one is what gets judged.
    if (s.bearerTop > 0 && s.bearerBottom > 0) {
        const bool frame = s.bearerLeft > 0 && s.bearerRight > 0;
        f.bearer = frame ? DesignFigures::Bearer::kFrame : DesignFigures::Bearer::kBars;
        double thinnest = std::min(s.bearerTop, s.bearerBottom);
        if (frame)
            thinnest = std::min({thinnest, s.bearerLeft, s.bearerRight});
        f.bearerMm = thinnest * mmPerDot;
    }
    f.text = s.text;
    f.hasDigits = true;
    f.digits = s.digits;
    return f;
}

std::vector<std::string> FontFamilyNames() {
    return {"Barlab ITF",         "Barlab ITF Text",     "Barlab ITF-14",
            "Barlab ITF-14 Text", "Barlab ITF-14 BWR15", "Barlab ITF-14 Text BWR15"};
}

std::optional<FontDesign> FontFamily(const std::string& family) {
    std::string name = Lower(family);
    FontDesign font;
    font.family = family;
    // "... BWRnn": every bar nn hundredths of a module narrower (font/make_fonts.py).
    const std::size_t bwr = name.rfind(" bwr");
    if (bwr != std::string::npos) {
        const std::string digits = name.substr(bwr + 4);
        // The limit of three digits also keeps std::stoi from overflowing.
        if (digits.empty() || digits.size() > 3 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return std::nullopt;
        // BWR15 gives 0.15 and BWR5 gives 0.05; three digits are thousandths instead.
        font.barReductionModules = std::stoi(digits) / 100.0;
        if (digits.size() == 3)
            font.barReductionModules /= 10;  // BWR125: 0.125 module
        // A reduction of zero, or of more than half a module, names no family: BWR00 and BWR60 are
        // refused.
        if (font.barReductionModules <= 0 || font.barReductionModules > 0.5)
            return std::nullopt;
        // Without its suffix the name can be compared with the plain families below.
        name.erase(bwr);
    }
    if (name == "barlab itf") {
        font.barModules = 0.8 * kModulesPerEm;
        font.quietModules = kQuietZoneModules;
    } else if (name == "barlab itf text") {
        font.barModules = 19;
        font.quietModules = kQuietZoneModules;
        font.text = true;
    } else if (name == "barlab itf-14" || name == "barlab itf-14 text") {
        font.barModules = kItf14BarModules;
        font.quietModules = kItf14QuietZoneModules;
        font.bearerModules = kBearerModules;
        font.text = name == "barlab itf-14 text";
    } else {
        return std::nullopt;
    }
    if (font.barReductionModules > 0 && font.bearerModules == 0)
        return std::nullopt;  // only the ITF-14 families come with narrower bars
    return font;
}

DesignFigures FiguresOfFont(const FontDesign& font, double sizePt, int dpi) {
    DesignFigures f;
    f.dpi = dpi;
    // A module is 1/36 of the font size: 36 pt make a module of 1 pt, or 0.353 mm, which is 4.17
    // dots at 300 dpi.
    f.moduleMm = sizePt / kModulesPerEm / kPointsPerInch * kMmPerInch;
    f.dotsPerModule = f.moduleMm * dpi / kMmPerInch;
    const double d = f.dotsPerModule, r = font.barReductionModules;
    // A printer puts each edge of a glyph on a dot. On average over the symbol the elements keep
    // their widths (a bar and the space beside it together: the reduction cancels), so the
    // average ratio is the glyphs'; rounding shows in the dots rule.
    f.ratio = static_cast<double>(W) / static_cast<double>(N);
    // Narrower bars give up half of the reduction on each side, so each quiet zone gains r / 2.
    // The sum is rounded to whole dots and turned back into modules; a module of no dots gives 0
    // instead of a division by zero.
    const double quiet = d > 0 ? std::round((font.quietModules + r / 2) * d) / d : 0;
    f.quietLeftModules = f.quietRightModules = quiet;
    f.barHeightMm = font.barModules * f.moduleMm;
    if (font.bearerModules > 0) {
        f.bearer = DesignFigures::Bearer::kFrame;
        f.bearerMm = font.bearerModules * f.moduleMm;
    }
    f.text = font.text;
    return f;
}

NearestSizes NearestFontSizes(const FontDesign& font, double sizePt, int dpi, bool plate) {
    NearestSizes nearest;
    if (dpi <= 0)
        return nearest;
    // The font size whose module is one dot: 8.64 pt at 300 dpi, so n = 4 tries 34.56 pt.
    const double ptPerDot = kModulesPerEm * kPointsPerInch / dpi;
    // The small allowance keeps the last candidate in despite rounding: at 300 dpi, n = 12 is
    // 1.016 mm, the limit itself.
    for (int n = 1; n * kMmPerInch / dpi <= kGs1MaxModuleMm + 1e-9; ++n) {
        const double size = std::round(n * ptPerDot * 100) / 100;
        if (!CheckDesign(FiguresOfFont(font, size, dpi), plate).pass)
            continue;
        // Sizes rise with n, so `under` is overwritten until the largest one below remains, while
        // `over` keeps the first one above. A size within 0.005 pt of sizePt counts as neither.
        if (size < sizePt - 0.005)
            nearest.under = size;
        if (size > sizePt + 0.005 && !nearest.over)
            nearest.over = size;
    }
    return nearest;
}

NearestModules NearestImageModules(double dotsPerModule, int dpi) {
    NearestModules nearest;
    if (dpi <= 0)
        return nearest;
    // The same rising sweep, but against the module's range only: quiet zones, bar height and
    // bearer play no part.
    for (int n = 1; n * kMmPerInch / dpi <= kGs1MaxModuleMm + 1e-9; ++n) {
        if (n * kMmPerInch / dpi < kGs1Itf14MinModuleMm - 5e-4)
            continue;
        if (n < dotsPerModule - 0.01)
            nearest.under = n;
        if (n > dotsPerModule + 0.01 && !nearest.over)
            nearest.over = n;
    }
    return nearest;
}

}  // namespace itf::verify
