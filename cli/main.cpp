// itfcode: Interleaved 2 of 5 code strings for the Barlab ITF fonts, from the command line.
#include "itfcode.h"
#include "platform.h"

#ifdef _WIN32
int wmain(int argc, wchar_t** argv) {
#else
int main(int argc, char** argv) {
#endif
    itfcode::platform::UseBinaryStandardStreams();
    const auto args = itfcode::platform::Arguments(argc, argv);
    return itfcode::Run(args);
}
