// itfcode grade: an indicative ISO/IEC 15416 grade of a scanned ITF symbol, per scan line and for
// the symbol, with GS1's verdict for ITF-14, and a picture of the scan lines and the worst profile.
#include <cmath>
#include <cstdio>
#include <memory>

#include "grade.h"
#include "itfcode.h"
#include "options.h"
#include "platform.h"
#include "report_picture.h"
#include "verify_commands.h"
#include "verify_io.h"

namespace itfcode {
namespace {

using namespace itf::verify;
using verify_io::Fixed;
using verify_io::JsonString;

// The defaults and exit statuses are written out by hand here, so a change to what RunGrade
// returns or accepts must be made in this text too.
constexpr const char kGradeUsage[] =
    "Usage: itfcode grade [--dpi N] [--aperture-mil M] [--report PICTURE.png] [--json] SCAN\n"
    "Grades a scan of an ITF symbol (PNG; SVG or PDF drawn at --dpi where librsvg or poppler\n"
    "is installed) after ISO/IEC 15416: 10 scan lines over the middle 80 % of the bars, an\n"
    "aperture of 0.8 module (or M thousandths of an inch), each line graded 0 to 4 (A to F),\n"
    "the symbol the mean of its lines, and GS1's verdict for ITF-14.\n"
    "The grade is indicative: a certified grade needs a verifier calibrated to ISO/IEC 15426-1.\n"
    "  --report PICTURE.png  draws the scan lines and the worst line's profile\n"
    "Exit status: 0 the grade meets GS1's, 1 it does not or no symbol is found, 2 usage or an\n"
    "unreadable file.";

// Ends the text output only; the JSON says the same with "indicative":true.
constexpr const char kIndicative[] =
    "This grade is indicative: a scan is not a verifier, and a certified grade needs one "
    "calibrated to ISO/IEC 15426-1 (GS1 grades ITF-14 with a 10 mil aperture, 20 mil from a "
    "0.635 mm module, at 660 nm).";

std::string Letter(int grade) { return std::string(1, GradeLetter(grade)); }

// Pads on the left, so columns line up at their right edge: "12" in a width of 4 becomes two
// spaces and "12". A value wider than its column is kept whole and pushes the rest of its row to
// the right.
std::string Cell(const std::string& value, std::size_t width) {
    std::string s = value;
    if (s.size() < width)
        s.insert(0, width - s.size(), ' ');
    return s;
}

std::string Table(const GradeResult& r) {
    std::string t =
        "line   row  Rmax  Rmin    SC    GT  ECmin   MOD  Defects  Decodab.  Decode  QZ left/right "
        " "
        "Grade\n";
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        // Lines are numbered from 1 for the reader, as are the worst line in RunGrade's summary
        // and "worstLine" in the JSON, so the three can be matched.
        const ScanLine& l = r.lines[i];
        t += Cell(std::to_string(i + 1), 4) + Cell(std::to_string(l.row), 6) +
             Cell(Fixed(l.rmax, 0) + "%", 6) + Cell(Fixed(l.rmin, 0) + "%", 6) +
             Cell(Fixed(l.symbolContrast, 0) + "% " + Letter(l.gradeContrast), 8) +
             Cell(Fixed(l.threshold, 0) + "%", 6) +
             Cell(Fixed(l.edgeContrastMin, 0) + "% " + Letter(l.gradeEdgeContrast), 7) +
             Cell(Fixed(l.modulation, 2) + " " + Letter(l.gradeModulation), 8) +
             Cell(Fixed(l.defects, 2) + " " + Letter(l.gradeDefects), 9) +
             Cell(Fixed(l.decodability, 2) + " " + Letter(l.gradeDecodability), 10) +
             Cell(Letter(l.gradeDecode), 8) +
             Cell(Fixed(l.quietLeftModules, 1) + "X/" + Fixed(l.quietRightModules, 1) + "X", 15) +
             Cell(std::to_string(l.grade) + " (" + Letter(l.grade) + ")", 7) +
             (l.why.empty() ? "" : "  " + l.why) + "\n";
    }
    return t;
}

// Joins the object by hand: free text goes through JsonString for its quotes, numbers through
// Fixed or to_string. It gives more decimals than Table, and two things the table leaves out, the
// Rmin grade and the bar gain.
std::string Json(const GradeResult& r, const std::string& input) {
    // "notGtin14" appears only when there is a reason to give, so a reader must take a missing key
    // as no objection to the digits.
    std::string json =
        "{\"input\":" + JsonString(input) + ",\"dpi\":" + Fixed(r.dpi, 1) +
        ",\"digits\":" + JsonString(r.digits) + ",\"moduleMm\":" + Fixed(r.moduleMm, 4) +
        ",\"apertureMm\":" + Fixed(r.apertureMm, 4) +
        ",\"symbolGrade\":" + Fixed(r.symbolGrade, 2) + ",\"letter\":\"" +
        GradeLetter(r.symbolGrade) + "\",\"gs1Least\":" + Fixed(r.gs1Least, 1) +
        ",\"gs1Pass\":" + (r.gs1Pass ? "true" : "false") +
        (r.notGtin14.empty() ? std::string() : ",\"notGtin14\":" + JsonString(r.notGtin14)) +
        ",\"indicative\":true,\"worstLine\":" + std::to_string(r.worst + 1) + ",\"lines\":[";
    for (std::size_t i = 0; i < r.lines.size(); ++i) {
        const ScanLine& l = r.lines[i];
        // The comma goes before each line but the first, which keeps the array valid with one line
        // or none. Wrapping it in std::string makes the + that follows join text, not add to a
        // pointer.
        json += std::string(i ? "," : "") + "{\"row\":" + std::to_string(l.row) +
                ",\"rmax\":" + Fixed(l.rmax, 2) + ",\"rmin\":" + Fixed(l.rmin, 2) +
                ",\"symbolContrast\":" + Fixed(l.symbolContrast, 2) +
                ",\"threshold\":" + Fixed(l.threshold, 2) +
                ",\"edgeContrastMin\":" + Fixed(l.edgeContrastMin, 2) +
                ",\"modulation\":" + Fixed(l.modulation, 3) +
                ",\"defects\":" + Fixed(l.defects, 3) +
                ",\"decodability\":" + Fixed(l.decodability, 3) +
                ",\"decoded\":" + (l.decoded ? "true" : "false") +
                ",\"quietLeftModules\":" + Fixed(l.quietLeftModules, 2) +
                ",\"quietRightModules\":" + Fixed(l.quietRightModules, 2) +
                ",\"barGainModules\":" + Fixed(l.barGainModules, 3) +
                ",\"grades\":{\"rmin\":" + std::to_string(l.gradeRmin) +
                ",\"symbolContrast\":" + std::to_string(l.gradeContrast) +
                ",\"edgeContrastMin\":" + std::to_string(l.gradeEdgeContrast) +
                ",\"modulation\":" + std::to_string(l.gradeModulation) +
                ",\"defects\":" + std::to_string(l.gradeDefects) +
                ",\"decode\":" + std::to_string(l.gradeDecode) +
                ",\"decodability\":" + std::to_string(l.gradeDecodability) +
                "},\"grade\":" + std::to_string(l.grade) + ",\"why\":" + JsonString(l.why) + "}";
    }
    return json + "]}";
}

bool WriteFile(const std::string& path, const std::string& bytes, std::string& error) {
    // Cleared first, so that an error number left by an earlier call does not pass for the reason
    // of this failure.
    errno = 0;
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(platform::OpenFile(path, true),
                                                         std::fclose);
    // The null test comes first and keeps fwrite from a file that did not open. With items of one
    // byte, fwrite's count is the byte count, so a short write shows. The flush is made here
    // because a failure in the deleter's fclose could no longer be reported.
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file.get()) != bytes.size() ||
        std::fflush(file.get()) != 0) {
        error = "cannot write " + Quoted(path) + ": " + platform::LastErrorText();
        return false;
    }
    return true;
}

}  // namespace

// Checks the arguments in full before it loads the scan, then grades, writes the report and prints
// last, so each failure returns before the later steps have left anything behind.
int RunGrade(std::span<const std::string> args) {
    const verify_io::Arguments a(args, {"--dpi", "--aperture-mil", "--report"},
                                 {"--json", "--help", "-h"});
    // Comes before the help test, so a faulty option is a usage error even beside --help.
    if (!a.Error().empty())
        return verify_io::UsageError("grade", a.Error());
    if (a.Has("--help") || a.Has("-h")) {
        verify_io::Say(stdout, kGradeUsage);
        return kExitAllEncoded;
    }
    std::string error;
    // Both numbers report into the one `error`, tested once after them. An option not given leaves
    // its optional empty, which later picks the default.
    const auto dpiOption = verify_io::Number(a, "--dpi", kMinDpi, kMaxDpi, error);
    const auto aperture = verify_io::Number(a, "--aperture-mil", 1, 100, error);
    if (!error.empty())
        return verify_io::UsageError("grade", error);
    if (a.Files().size() != 1)
        return verify_io::UsageError(
            "grade", a.Files().empty() ? "give the SCAN to grade" : "give one SCAN");
    const std::string& path = a.Files().front();
    const std::optional<std::string> report = a.Value("--report");
    // Compared by file id, not by path text, so another spelling of the scan's path is refused as
    // well; otherwise the picture would be written over the scan.
    if (report && platform::SameFile(platform::IdOf(*report), platform::IdOf(path)))
        return verify_io::UsageError("grade",
                                     "--report " + Quoted(*report) + " is the scan itself");
    const auto image = verify_io::LoadImage(path, dpiOption.value_or(0), error);
    if (!image) {
        verify_io::Say(stderr, "itfcode grade: " + error);
        return kExitUsage;
    }
    // --dpi wins over the file: with --dpi 600, a scan that says 300 is measured at 600, which
    // halves every length in millimetres.
    const double dpi = dpiOption ? *dpiOption : image->dpi;
    if (dpi <= 0) {
        return verify_io::UsageError(
            "grade", Quoted(path) + " does not say its resolution (no pHYs chunk): give --dpi");
    }
    GradeOptions options;
    // 0 stands for no aperture asked, which gives the 0.8 module default. It cannot clash with a
    // value from the user, as --aperture-mil starts at 1.
    options.apertureMil = aperture.value_or(0);
    const GradeResult result = GradeSymbol(*image, dpi, options);
    // A scan without a symbol is a result, not a usage error: it goes to standard output with
    // status 1, and no report is drawn. The JSON still carries "gs1Pass", so a script can test
    // that key in both cases.
    if (!result.found) {
        if (a.Has("--json")) {
            verify_io::Say(stdout, "{\"input\":" + JsonString(path) +
                                       ",\"gs1Pass\":false,\"error\":" + JsonString(result.why) +
                                       "}");
        } else {
            verify_io::Say(stdout, "itfcode grade: " + path + ": " + result.why);
        }
        return kExitSomeRefused;
    }
    // Written before the grade is printed: if the picture fails, the run ends with status 2 and no
    // grade on standard output.
    if (report && !WriteFile(*report, ReportPicture(*image, result), error)) {
        verify_io::Say(stderr, "itfcode grade: " + error);
        return kExitUsage;
    }
    if (a.Has("--json")) {
        verify_io::Say(stdout, Json(result, path));
    } else {
        // Not made by Letter, whose int parameter would cut a mean such as 2.6 to 2 before the
        // letter is chosen.
        const std::string letter(1, GradeLetter(result.symbolGrade));
        // A mil is 0.0254 mm: a module of 0.635 mm with the default 0.8X has an aperture of 0.508
        // mm, shown as 20.0 mil.
        std::string text = "itfcode grade: " + path + " at " + Fixed(dpi, 0) + " dpi (from " +
                           (dpiOption ? "--dpi" : "the file") + "): " + result.digits +
                           ", module " + Fixed(result.moduleMm, 3) + " mm, aperture " +
                           Fixed(result.apertureMm, 3) + " mm (" +
                           Fixed(result.apertureMm / 0.0254, 1) + " mil" +
                           (aperture ? "" : ", 0.8X") + ")\n" + Table(result);
        // The wording about the module follows from the least grade: 1.5 reads "under 0.635 mm",
        // 1.0 reads "of at least". PASS or FAIL comes from gs1Pass, not from the rounded figures
        // printed beside it.
        text +=
            "symbol grade " + Fixed(result.symbolGrade, 1) + " (" + letter + "), worst line " +
            std::to_string(result.worst + 1) + "\nGS1 asks at least " + Fixed(result.gs1Least, 1) +
            " for an ITF-14 with a module " + (result.gs1Least > 1 ? "under" : "of at least") +
            " 0.635 mm, and a GTIN-14 in its digits: " + (result.gs1Pass ? "PASS" : "FAIL") +
            (result.notGtin14.empty() ? "" : " (" + result.notGtin14 + ")") + "\n" + kIndicative;
        verify_io::Say(stdout, text);
    }
    // The same for text and JSON. kExitAllEncoded serves as the 0 of the usage text and
    // kExitSomeRefused as its 1.
    return result.gs1Pass ? kExitAllEncoded : kExitSomeRefused;
}

}  // namespace itfcode
