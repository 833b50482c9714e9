// itfcode: Interleaved 2 of 5 code strings for the Barlab ITF fonts, from the command line.
#include <span>

#include "itfcode.h"
#include "platform.h"
#include "verify_commands.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    itfcode::platform::UseBinaryStandardStreams();
    const auto args = itfcode::platform::Arguments(argc, argv);
    // The subcommands that look at a design or a print have options of their own.
    const std::span<const std::string> all(args);
    if (!args.empty() && args[0] == "check")
        return itfcode::RunCheck(all.subspan(1));
    if (!args.empty() && args[0] == "grade")
        return itfcode::RunGrade(all.subspan(1));
    return itfcode::Run(args);
}
