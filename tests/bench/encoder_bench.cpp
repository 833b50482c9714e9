// Time of one EncodeITF call, working copy included, at the lengths a user meets: a pair, a
// GTIN-14, a long text and the longest text the old 16-bit counters allowed, then far past it.
#include "itf_encoder.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string Digits(std::size_t length) {
    std::string s;
    s.reserve(length);
    for (std::size_t i = 0; i < length; ++i) s += static_cast<char>('0' + (i * 7 + 3) % 10);
    return s;
}

void BM_EncodeITF(benchmark::State& state) {
    const std::string input = Digits(static_cast<std::size_t>(state.range(0)));
    const bool key = state.range(1) != 0;
    for (auto _ : state) {
        std::string chaine = input;
        benchmark::DoNotOptimize(itf::EncodeITF(chaine, key));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_EncodeITF)
    ->ArgNames({"digits", "key"})
    ->Args({2, 0})
    ->Args({13, 1})
    ->Args({14, 0})
    ->Args({1000, 0})
    ->Args({32766, 0})
    ->Args({100000, 0})
    ->Args({1000000, 0});

}  // namespace
