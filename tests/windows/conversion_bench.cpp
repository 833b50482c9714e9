// Time of one whole conversion in the real window: from the input box's new text to both result
// boxes updated, then to the window repainted; and of Copy picture of the same symbol, drawing
// and clipboard. Run under Wine by scripts/bench.sh.
//   conversion_bench [digits...]   (default: 14 32766)
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "main_form.h"
#include "resource_ids.h"
#include "ui_driver.h"

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

std::wstring Digits(std::size_t count, int variant) {
    std::wstring digits(count, L'0');
    for (std::size_t i = 0; i < count; ++i) {
        digits[i] =
            static_cast<wchar_t>(L'0' + (i * 7 + 3 + static_cast<std::size_t>(variant)) % 10);
    }
    return digits;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> lengths;
    for (int i = 1; i < argc; ++i) lengths.push_back(std::strtoull(argv[i], nullptr, 10));
    if (lengths.empty())
        lengths = {14, 32766};

    codbar::MainForm form;
    if (!form.Create(GetModuleHandleW(nullptr), SW_SHOWNORMAL))
        return 1;
    codbar::testing::UiDriver ui(form.hwnd());
    ui.Pump();
    HWND input = ui.Get(codbar::ControlId::Text1);
    HWND preview = ui.Get(codbar::ControlId::label1);

    std::printf("%10s %6s %14s %14s %14s\n", "digits", "runs", "convert ms", "repaint ms",
                "picture ms");
    for (std::size_t length : lengths) {
        const int runs = length > 50'000 ? 1 : length > 1000 ? 5 : 50;
        std::vector<double> convert;
        std::vector<double> repaint;
        std::vector<double> picture;
        for (int run = 0; run < runs; ++run) {
            const std::wstring digits = Digits(length, run);
            const auto start = Clock::now();
            // The edit control raises its change event inside this call, and the conversion
            // writes both result boxes before it returns.
            SetWindowTextW(input, digits.c_str());
            const auto converted = Clock::now();
            RedrawWindow(form.hwnd(), nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            const auto painted = Clock::now();
            if (GetWindowTextLengthW(preview) != static_cast<int>(length / 2 + 2) &&
                length % 2 == 0) {
                std::fprintf(stderr, "conversion of %zu digits did not reach the preview\n",
                             length);
                return 1;
            }
            // Copy picture as Ctrl+Shift+C gives it.
            SendMessageW(form.hwnd(), WM_COMMAND, MAKEWPARAM(IDM_COPY_PICTURE, 1), 0);
            const auto copied = Clock::now();
            convert.push_back(Milliseconds(converted - start));
            repaint.push_back(Milliseconds(painted - converted));
            picture.push_back(Milliseconds(copied - painted));
            SetWindowTextW(input, L"");
            ui.Pump();
        }
        std::printf("%10zu %6d %14.3f %14.3f %14.3f\n", length, runs, Median(convert),
                    Median(repaint), Median(picture));
        std::fflush(stdout);
    }
    return 0;
}
