// What `itfcode check` and `itfcode grade` share: their small option parser, reading an image
// file whole, and the output (text lines and JSON).
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "output_stream.h"
#include "png_reader.h"

namespace itfcode::verify_io {

// The arguments of a subcommand: options with a value ("--dpi 600" or "--dpi=600"), flags, and
// the rest (one file). Unknown options are errors.
class Arguments {
  public:
    Arguments(std::span<const std::string> args, std::vector<std::string_view> withValue,
              std::vector<std::string_view> flags);
    const std::string& Error() const { return error_; }
    bool Has(std::string_view flag) const;
    std::optional<std::string> Value(std::string_view option) const;
    const std::vector<std::string>& Files() const { return files_; }

  private:
    std::vector<std::pair<std::string, std::string>> values_;
    std::vector<std::string> flags_;
    std::vector<std::string> files_;
    std::string error_;
};

// A number option in [min, max]; sets `error` when it is not one.
std::optional<double> Number(const Arguments& a, std::string_view option, double min, double max,
                             std::string& error);

// The bytes of `path` ("-": standard input), at most `limit` of them; why not in `error`.
std::optional<std::string> ReadWhole(const std::string& path, std::size_t limit,
                                     std::string& error);

// The kind of an image file, from its first bytes and then its name.
enum class ImageKind { kPng, kSvg, kPdf, kUnknown };
ImageKind KindOf(std::string_view bytes, std::string_view path);

// The image of a file of any kind read: a PNG decoded, an SVG or PDF rasterised at `dpi`
// where a rasteriser exists (error otherwise).
std::optional<itf::verify::GreyImage> LoadImage(const std::string& path, double dpi,
                                                std::string& error);

std::string Fixed(double value, int decimals);
std::string JsonString(std::string_view text);

// The usage error of a subcommand: "itfcode SUB: message" and a hint, on standard error; 2.
int UsageError(std::string_view sub, const std::string& message);
// A line on standard output or error, as UTF-8 (Unicode on a Windows console).
void Say(std::FILE* stream, std::string_view text);

}  // namespace itfcode::verify_io
