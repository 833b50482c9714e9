// The PDF writer's numbers and cross-reference table.
#include "pdf_writer.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cstdlib>
#include <random>
#include <string>

namespace {

// Five decimals, rounded exactly from the double's value, trailing zeros and "-0" dropped.
std::string Reference(double value) {
    char text[64];
    const auto [end, ec] =
        std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 5);
    std::string s(text, end);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.')
        s.pop_back();
    return (s == "-0" ? "0" : s) + " ";
}

std::string Number(double value) {
    std::string out;
    itf::AppendPdfNumber(out, value);
    return out;
}

TEST(PdfNumber, EdgeCases) {
    // clang-format off
    const struct { double value; const char* text; } cases[] = {
        {0, "0 "}, {-0.0, "0 "}, {-0.000004, "0 "}, {1, "1 "}, {-2.5, "-2.5 "},
        {0.1, "0.1 "}, {12.345678, "12.34568 "}, {-12.345674, "-12.34567 "},
        {841.8897637795277, "841.88976 "}, {99999.999996, "100000 "},
        // A half of the last decimal held exactly: rounded as the exact value is, to even.
        {0.015625, "0.01562 "}, {0.046875, "0.04688 "},
        {1e20, "100000000000000000000 "},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(Number(c.value), c.text) << c.value;
}

TEST(PdfNumber, AsTheExactRoundingOverPageCoordinates) {
    std::mt19937_64 random(20261225);
    std::uniform_real_distribution<double> coordinate(-2000, 2000);
    for (int i = 0; i < 200000; ++i) {
        const double value = coordinate(random);
        ASSERT_EQ(Number(value), Reference(value)) << value;
        // Dot coordinates, the multiples of a printer's dot the printer-true labels draw.
        const double dots = static_cast<double>(static_cast<int>(value * 10)) + 0.25;
        ASSERT_EQ(Number(dots * 72 / 203), Reference(dots * 72 / 203)) << dots;
    }
}

TEST(PdfWriter, CrossReferenceNamesEachObjectsOffset) {
    itf::PdfWriter pdf;
    std::string file = pdf.Header();
    const int a = pdf.Reserve(), b = pdf.Reserve(), c = pdf.Reserve();
    // Written out of order, as the page tree is written last.
    file += pdf.Object(c, "<< /Type /Pages /Kids [] /Count 0 >>");
    file += pdf.Stream(b, "", std::string(5000, 'x'), true);
    file += pdf.Object(a, "<< /Type /Catalog /Pages 3 0 R >>");
    file += pdf.End(a, c);
    const std::size_t xref = file.rfind("\nxref\n") + 1;
    ASSERT_EQ(file.substr(file.rfind("startxref\n") + 10, 10).find(std::to_string(xref)), 0u);
    for (int n = 1; n <= 3; ++n) {
        // "xref\n", "0 4\n", then 20 bytes an entry from the free one.
        const std::size_t entry = xref + 5 + 4 + 20 * static_cast<std::size_t>(n);
        const std::size_t offset = std::strtoull(file.c_str() + entry, nullptr, 10);
        EXPECT_EQ(file.compare(offset, 8, std::to_string(n) + " 0 obj\n"), 0) << n;
    }
    // The stream compressed, its /Length the bytes between stream and endstream.
    const std::size_t start = file.find("stream\n") + 7, stop = file.find("\nendstream");
    const std::size_t length = std::strtoull(file.c_str() + file.find("/Length ") + 8, nullptr, 10);
    EXPECT_EQ(stop - start, length);
    EXPECT_LT(length, 100u);
    EXPECT_NE(file.find("/Filter /FlateDecode"), std::string::npos);
}

TEST(PdfText, AsciiLiteralElseUtf16) {
    EXPECT_EQ(itf::PdfText("ITF-14 (a\\b)"), "(ITF-14 \\(a\\\\b\\))");
    EXPECT_EQ(itf::PdfText("× é"), "<FEFF00D7002000E9>");
    EXPECT_EQ(itf::PdfText("\xF0\x9F\x93\xA6"), "<FEFFD83DDCE6>");
    EXPECT_EQ(itf::PdfText("a\xFF"), "<FEFF0061FFFD>");
}

}  // namespace
