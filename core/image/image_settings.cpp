/*
 * Turns the image options into settings for the SVG, the PNG and the ZPL label, or into an error
 * text. The GS1 limits are checked on the sizes asked for, then the SVG is settled in exact
 * fractions of a module. If a dot picture is wanted, the sizes are worked out again on a module of
 * whole printer dots, with notes where rounding moves the module or the bar reduction by more than
 * one percent. The ZPL settings are copied from the PNG's, so those are filled in even when only
 * ZPL is asked for.
 */
#include "image_settings.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "itf14_gs1.h"
#include "message_number.h"
#include "print_grid.h"

namespace itfcode {
namespace {

constexpr double kMmPerInch = 25.4;

std::string Mm(double value) { return itf::MessageNumber(value) + " mm"; }

std::string Value(double value) { return itf::MessageNumber(value); }

std::string Dots(long dots) { return std::to_string(dots) + (dots == 1 ? " dot" : " dots"); }

bool DiffersByOnePercent(double drawn, double asked) {
    return std::abs(drawn - asked) > 0.01 * asked;
}

// The whole dots nearest to `mm`, at least `least`.
long DotsOf(double mm, double dotsPerMm, long least) {
    // The floor keeps a thin length from vanishing: 0.1 mm at 72 dpi is 0.28 dots, which rounds to
    // 0 and is raised to a `least` of 1.
    return std::max(least, std::lround(mm * dotsPerMm));
}

// The fewest whole dots that make `mm`, give or take a rounding error.
long DotsReaching(double mm, double dotsPerMm) {
    // Without the subtraction, a product of 375.0000000001 that stands for 375 would become 376
    // dots.
    return static_cast<long>(std::ceil(mm * dotsPerMm - 1e-9));
}

}  // namespace

ImageSettings ResolveImageSettings(const ImageRequest& o) {
    ImageSettings settings;
    const auto fail = [&](std::string message) {
        // Whatever was filled in before the failure stays in the result, so a caller has to look
        // at the error first.
        settings.error = std::move(message);
        return settings;
    };
    const bool gs1 = o.gs1;
    // Lifting the limits drops the checks and the rounding up, but the ITF-14 style and its
    // default module still apply.
    const bool limits = gs1 && !o.noGs1Limits;
    const double moduleMm = o.moduleMm ? *o.moduleMm
                            : gs1      ? itf::kGs1Itf14MinModuleMm
                                       : kDefaultModuleMm;

    if (limits && moduleMm < itf::kGs1Itf14MinModuleMm - 1e-9) {
        return fail("--x-mm " + Value(moduleMm) + " is under GS1's minimum of " +
                    Mm(itf::kGs1Itf14MinModuleMm) +
                    " for ITF-14: give more, or add --no-gs1-limits to draw it anyway");
    }
    if (limits && o.barHeightMm && *o.barHeightMm < itf::kGs1Itf14MinBarHeightMm - 1e-9) {
        return fail("--height-mm " + Value(*o.barHeightMm) + " is under GS1's minimum of " +
                    Mm(itf::kGs1Itf14MinBarHeightMm) +
                    " for ITF-14 bars: give more, or add --no-gs1-limits to draw it anyway");
    }
    if (limits && o.bearerBarsOnly && o.bearerMm && *o.bearerMm < 2 * moduleMm - 1e-9) {
        return fail("--bearer-mm " + Value(*o.bearerMm) + " is under 2 modules (" +
                    Mm(2 * moduleMm) +
                    "), GS1's least for bearer bars: give more, or add --no-gs1-limits");
    }
    // A bearer thickness counts as asking for the bearer, since styleAt turns the frame on for it.
    if (!gs1 && o.bearerStyleGiven && !o.bearer && !o.bearerMm)
        return fail("--bearer-style is for the bearer: add --bearer (an ITF-14 always has one)");

    // The frame, the text and the quiet zones at a module; lengths given in mm come after.
    const auto styleAt = [&](double mm) {
        // Called once with the module asked for and again with the module in whole dots, because
        // the ITF-14 bar height in modules depends on the module's size.
        itf::SymbolStyle style = gs1 ? itf::Itf14Style(mm) : itf::SymbolStyle{};
        style.moduleMm = mm;
        style.bearer = style.bearer || o.bearer || o.bearerMm.has_value();
        style.bearerBarsOnly = o.bearerBarsOnly;
        // Turning the text off wins over both the ITF-14 default and a request for text.
        style.text = (style.text || o.text) && !o.noText;
        return style;
    };

    // --bwr counts the PNG's dots; the SVG then takes the same length in mm.
    const double dotsPerMm = o.dpi / kMmPerInch;
    // As an example, 2 dots at 300 dpi are 2 / 11.81, about 0.169 mm.
    const double reductionMm = o.barReductionMm     ? *o.barReductionMm
                               : o.barReductionDots ? *o.barReductionDots / dotsPerMm
                                                    : 0;

    settings.svg = styleAt(moduleMm);
    if (o.barHeightMm)
        settings.svg.barHeightModules = *o.barHeightMm / moduleMm;
    if (o.bearerMm)
        settings.svg.bearerModules = *o.bearerMm / moduleMm;
    settings.svg.barReductionModules = reductionMm / moduleMm;
    // Tested just when an SVG is wanted: the dot pictures have their own test below, against the
    // rounded module.
    if (o.svg && reductionMm >= moduleMm) {
        return fail(o.barReductionMm
                        ? "--bwr-mm " + Value(reductionMm) +
                              " leaves no narrow bar at a module of " + Mm(moduleMm)
                        : "--bwr " + std::to_string(*o.barReductionDots) + " at " +
                              std::to_string(o.dpi) + " dpi is " + Mm(reductionMm) +
                              ", which leaves no narrow bar of the SVG at a module of " +
                              Mm(moduleMm));
    }
    if (!o.png && !o.zpl)
        return settings;
    const std::string drawn = o.png ? "the PNG's" : "the ZPL label's";

    // The PNG: the module the nearest whole number of dots, but never under GS1's minimum where
    // it applies; the bars at least as tall as GS1 asks, too.
    PngSettings png;
    png.dpi = o.dpi;
    png.depth = o.pngBits == 8 ? itf::PngDepth::kEightBit : itf::PngDepth::kOneBit;
    const long dotsPerModule = itf::DotsPerModule(moduleMm, o.dpi, limits);
    const double drawnMm = static_cast<double>(dotsPerModule) / dotsPerMm;
    // For example, 0.33 mm at 300 dpi is 3.9 dots; drawn as 4 it measures 0.339 mm, 2.6 % more,
    // and is noted.
    if (DiffersByOnePercent(drawnMm, moduleMm)) {
        settings.notes.push_back(drawn + " module is " + Dots(dotsPerModule) + " at " +
                                 std::to_string(o.dpi) + " dpi, " + Mm(drawnMm) + " (" +
                                 Mm(moduleMm) + " asked)");
    }
    png.dotsPerModule = static_cast<int>(dotsPerModule);
    png.style = styleAt(drawnMm);
    const double module = static_cast<double>(dotsPerModule);
    if (o.barHeightMm) {
        long dots = DotsOf(*o.barHeightMm, dotsPerMm, 1);
        // Rounding to the nearest dot could fall under the minimum: 31.75 mm at 201 dpi is 251.25
        // dots, which rounds to 251 and is raised here to 252.
        if (limits)
            dots = std::max(dots, DotsReaching(itf::kGs1Itf14MinBarHeightMm, dotsPerMm));
        png.style.barHeightModules = static_cast<double>(dots) / module;
    }
    if (o.bearerMm)
        png.style.bearerModules = static_cast<double>(DotsOf(*o.bearerMm, dotsPerMm, 1)) / module;

    const long reductionDots =
        o.barReductionDots ? *o.barReductionDots : DotsOf(reductionMm, dotsPerMm, 0);
    const double reductionDrawnMm = static_cast<double>(reductionDots) / dotsPerMm;
    // A reduction given in dots is drawn exactly, so a note can arise just for one in mm. One that
    // rounds to 0 dots is noted too.
    if (o.barReductionMm && DiffersByOnePercent(reductionDrawnMm, reductionMm)) {
        settings.notes.push_back(drawn + " bar width reduction is " + Dots(reductionDots) + " at " +
                                 std::to_string(o.dpi) + " dpi, " + Mm(reductionDrawnMm) + " (" +
                                 Mm(reductionMm) + " asked)");
    }
    // A narrow bar is one module wide, so a reduction equal to the module already leaves nothing
    // of it.
    if (reductionDots >= dotsPerModule) {
        return fail(
            std::string(o.barReductionMm ? "--bwr-mm" : "--bwr") + " takes " + Dots(reductionDots) +
            " off every bar, which leaves a narrow bar under one "
            "dot: " +
            drawn + " module is " + Dots(dotsPerModule) + " at " + std::to_string(o.dpi) + " dpi");
    }
    png.barReductionDots = static_cast<int>(reductionDots);
    settings.png = png;
    if (o.zpl) {
        itf::ZplSettings zpl;
        zpl.style = png.style;
        zpl.dpi = png.dpi;
        zpl.dotsPerModule = png.dotsPerModule;
        zpl.barReductionDots = png.barReductionDots;
        zpl.labelWidthMm = o.labelWidthMm;
        zpl.labelLengthMm = o.labelLengthMm;
        settings.zpl = zpl;
    }
    return settings;
}

}  // namespace itfcode
