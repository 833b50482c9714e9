// Two threads encoding at once, each with its own context, get what one thread gets alone: the
// interface keeps no state outside its contexts. Also compiles barlab_itf.h as C++.
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "barlab_itf.h"

namespace {

// Encodes two pseudo-random lists of calls, first one after the other on the main thread and then
// at once on two threads, and compares the strings. Each list is turned into one string per call
// by a function that makes and frees its own context. The threads only read the lists and write
// separate vectors, so the test itself shares nothing that changes.
struct Call {
    std::string text;
    int mode;
    int indicator;
};

// What a context gives for each call: the code string, the SVG, or the status and reason.
std::vector<std::string> Run(const std::vector<Call>& calls) {
    std::vector<std::string> results;
    barlab_itf_context* context = barlab_itf_context_new();
    barlab_itf_set_option(context, BARLAB_ITF_NO_GS1_LIMITS, 1);
    for (const Call& call : calls) {
        const auto length = static_cast<int>(call.text.size());
        std::string result(256, '\0');
        int n = barlab_itf_encode(context, call.text.data(), length, call.mode, call.indicator,
                                  result.data(), static_cast<int>(result.size()));
        // A result from 0 to 59 is taken as the code string's length; a negative one or one from
        // 60 up goes into the reason branch as a status.
        if (n >= 0 && n < 60) {
            result.resize(static_cast<std::size_t>(n));
            const int svgLength = barlab_itf_svg(context, call.text.data(), length, call.mode,
                                                 call.indicator, nullptr, 0);
            // The call with a null buffer gave the length; the extra byte is room for the
            // terminator and stays in the compared string in both runs.
            std::string svg(static_cast<std::size_t>(svgLength) + 1, '\0');
            barlab_itf_svg(context, call.text.data(), length, call.mode, call.indicator, svg.data(),
                           svgLength + 1);
            result += svg;
        } else {
            std::string reason(512, '\0');
            barlab_itf_reason(context, reason.data(), 512);
            result = std::to_string(n) + ":" + std::to_string(barlab_itf_column(context)) + ":" +
                     reason.c_str();
        }
        results.push_back(result);
    }
    barlab_itf_context_free(context);
    return results;
}

std::vector<Call> RandomCalls(unsigned seed, int count) {
    std::mt19937 random(seed);
    std::vector<Call> calls;
    for (int i = 0; i < count; ++i) {
        Call call{"", static_cast<int>(random() % 4), BARLAB_ITF_NO_INDICATOR};
        const int digits = static_cast<int>(random() % 16);
        // About one character in 23 is an 'x', so that failing calls are compared too.
        for (int k = 0; k < digits; ++k)
            call.text += static_cast<char>(random() % 23 == 0 ? 'x' : '0' + random() % 10);
        if (call.mode == BARLAB_ITF_GTIN && random() % 2)
            call.indicator = static_cast<int>(random() % 9);
        calls.push_back(call);
    }
    return calls;
}

}  // namespace

int main() {
    const std::vector<Call> first = RandomCalls(1, 3000), second = RandomCalls(2, 3000);
    const std::vector<std::string> alone1 = Run(first), alone2 = Run(second);
    std::vector<std::string> together1, together2;
    std::thread a([&] { together1 = Run(first); });
    std::thread b([&] { together2 = Run(second); });
    // Both joins must come before the vectors are read below.
    a.join();
    b.join();
    const int passed = (together1 == alone1) + (together2 == alone2);
    std::printf("%d passed, %d failed\n", passed, 2 - passed);
    return passed == 2 ? 0 : 1;
}
