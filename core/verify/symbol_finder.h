// Finds an Interleaved 2 of 5 symbol in a grey image and measures it in pixels: its elements on
// the row through the middle of its bars, its quiet zones, the height of its bars, its bearers
// and whether there are digits under or over it. The image is cut at one threshold between its
// dark and light (Otsu's); edges fall between pixels where the grey crosses it.
#pragma once

#include <string>
#include <vector>

#include "itf_decode.h"
#include "png_reader.h"

namespace itf::verify {

struct FoundSymbol {
    bool found = false;
    std::string why;  // why not, when not found
    std::string digits;
    double threshold = 128;  // grey level: darker is a bar
    int row = 0;             // the row measured, in the middle of the bars
    // Element widths from the start's first bar to the stop's last bar, and which are wide.
    std::vector<double> widths;
    std::vector<bool> wide;
    double decodability = 0;
    double left = 0, right = 0;  // the outer edges of the first and last bar
    // Light before the first bar and after the last, up to something dark or the image's edge.
    double quietLeft = 0, quietRight = 0;
    bool quietLeftAtEdge = false, quietRightAtEdge = false;
    int barTop = 0, barBottom = 0;  // rows: the bars' first, and the one after their last
    // The same over every row of the bars, as GS1's rules hold them: the rows of the shortest
    // bar, and the light beside the bars up to the nearest mark on any of their rows.
    int shortestBarTop = 0, shortestBarBottom = 0;
    double quietLeftEveryRow = 0, quietRightEveryRow = 0;
    // Bearer thicknesses in pixels, 0 where there is none.
    double bearerTop = 0, bearerBottom = 0, bearerLeft = 0, bearerRight = 0;
    bool text = false;  // dark marks under or over the bars, where the clear text goes

    // The module: the mean of the narrow bars' and the narrow spaces' mean widths, so that bars
    // printed wider (and spaces narrower by as much) keep it.
    double ModulePixels() const;
    // (Mean wide bar + mean wide space) / (mean narrow bar + mean narrow space), as verifiers
    // average it.
    double WideNarrowRatio() const;
    // How much wider the narrow bars are than the module (negative: narrower), in pixels.
    double BarGainPixels() const;
};

FoundSymbol FindSymbol(const GreyImage& image);

// The edges on row `y` at `threshold` (with the image's pixels as unit squares: a pixel's centre
// at x + 0.5), and whether the row starts dark. Shared with the grading of scan lines.
struct RowEdges {
    std::vector<double> edges;
    bool startsDark = false;
};
RowEdges EdgesOf(const std::vector<double>& profile, double threshold);

// Runs between edges: [start, end), dark or light; the first and last reach the profile's ends.
struct Run {
    double start, end;
    bool dark;
    double Width() const { return end - start; }
};
std::vector<Run> RunsOf(const RowEdges& e, double width);

// The first symbol in a row of runs: a start after some light, pairs, a stop before light.
struct RowDecode {
    bool ok = false;
    std::size_t first = 0, last = 0;  // runs of the start's first bar and the stop's last bar
    ItfDecode decode;
};
RowDecode DecodeRuns(const std::vector<Run>& runs);

}  // namespace itf::verify
