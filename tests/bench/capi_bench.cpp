// The C interface's cost per call beside the encoder's own: a GTIN-13 to the code string of its
// ITF-14, through barlab_itf_encode (the GTIN mode, its check digit verified, into the caller's
// buffer) and through itf::EncodeDigits given the GTIN-14 already made.
#include <benchmark/benchmark.h>

#include <array>
#include <string>
#include <vector>

#include "barlab_itf.h"
#include "itf_encoder.h"

namespace {

// GTIN-13s with their check digits, different from call to call.
std::vector<std::string> Gtin13s() {
    std::vector<std::string> gtins;
    for (unsigned n = 0; n < 1024; ++n) {
        std::string body = std::to_string(400638133000ull + n * 7919ull);
        gtins.push_back(body + itf::CheckDigit(body));
    }
    return gtins;
}

void BM_EncodeDigitsGtin14(benchmark::State& state) {
    std::vector<std::string> gtin14s;
    for (const std::string& gtin : Gtin13s()) gtin14s.push_back("0" + gtin);
    std::array<char, 64> out{};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& digits = gtin14s[i++ & 1023];
        benchmark::DoNotOptimize(itf::EncodeDigits(digits, out.data()));
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_EncodeDigitsGtin14);

void BM_CapiGtin13ToItf14(benchmark::State& state) {
    const std::vector<std::string> gtins = Gtin13s();
    barlab_itf_context* context = barlab_itf_context_new();
    std::array<char, 64> out{};
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string& gtin = gtins[i++ & 1023];
        benchmark::DoNotOptimize(barlab_itf_encode(context, gtin.data(), 13, BARLAB_ITF_GTIN,
                                                   BARLAB_ITF_NO_INDICATOR, out.data(), 64));
        benchmark::ClobberMemory();
    }
    barlab_itf_context_free(context);
}
BENCHMARK(BM_CapiGtin13ToItf14);

}  // namespace
