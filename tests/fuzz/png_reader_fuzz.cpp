// libFuzzer target: any bytes as a PNG file for itfcode check and grade. The reader must refuse
// or decode without a sanitizer report, give exactly width x height pixels when it decodes, and
// the symbol finder must then get through them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "png_reader.h"
#include "symbol_finder.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const itf::verify::PngReadResult read =
        itf::verify::ReadPng(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!read.error.empty()) {
        if (!read.image.empty())
            std::abort();  // a refusal keeps no pixels
        return 0;
    }
    const itf::verify::GreyImage& image = read.image;
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * image.height)
        std::abort();
    itf::verify::FindSymbol(image);
    return 0;
}
