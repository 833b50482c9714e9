// Coverage-guided fuzzing of itfcode's option parser. The input, split at NUL bytes, is the
// argument list. Whatever the arguments, the parser gives either a message or options that hold
// together.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "options.h"

namespace {

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "options_fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> args(1);
    for (std::size_t i = 0; i < size; ++i) {
        if (data[i] == 0) {
            args.emplace_back();
        } else {
            args.back() += static_cast<char>(data[i]);
        }
    }
    const itfcode::ParsedCommandLine parsed = itfcode::ParseCommandLine(args);
    const itfcode::Options& o = parsed.options;
    if (!parsed.error.empty()) {
        if (parsed.error.find('\n') != std::string::npos)
            Fail("a message of several lines");
        return 0;
    }
    if (o.help || o.version)
        return 0;
    if (o.codes.size() > args.size())
        Fail("more codes than arguments");
    if (o.inputPath && !o.codes.empty())
        Fail("--input and codes both taken");
    if (!o.svgPath && (o.bearer || o.text))
        Fail("an image style without --svg");
    if (!o.csv && (o.header || o.columnNumber != 0 || !o.columnName.empty() || o.delimiter != ','))
        Fail("a CSV option without --csv");
    if (o.csv && (o.columnNumber == 0) == o.columnName.empty())
        Fail("--csv without exactly one column");
    if (o.csv && !o.columnName.empty() && !o.header)
        Fail("a column name without a header");
    if (o.csv && o.encoding == itfcode::Encoding::kUtf16Le)
        Fail("--csv taken with a UTF-16 output");
    if (o.outputPath && o.outputPath->empty())
        Fail("an empty --output path taken");
    if (o.indicator && (o.mode != itfcode::Mode::kGtin || *o.indicator < 0 ||
                        *o.indicator > itfcode::kMaxIndicator)) {
        Fail("an indicator taken without --gtin or outside 0-8");
    }
    if (o.svgPath && o.svgPath->empty())
        Fail("an empty --svg path taken");
    if (!(o.moduleMm >= itfcode::kMinModuleMm && o.moduleMm <= itfcode::kMaxModuleMm)) {
        Fail("a module size out of range taken");
    }
    // Every code is an argument as given, and options are only taken before "--".
    bool afterDashes = false;
    std::size_t next = 0;
    for (std::size_t i = 0; i < args.size() && next < o.codes.size(); ++i) {
        if (!afterDashes && args[i] == "--") {
            afterDashes = true;
            continue;
        }
        if (args[i] == o.codes[next])
            ++next;
    }
    if (next != o.codes.size())
        Fail("a code that is not one of the arguments, in order");
    return 0;
}
