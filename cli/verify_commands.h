// itfcode's subcommands that look at a design or a print rather than encode: `itfcode check`
// (GS1's rules for a font size or an image) and `itfcode grade` (an indicative print-quality
// grade of a scan). Each parses its own options.
#pragma once

#include <span>
#include <string>

namespace itfcode {

// The arguments after "check" / "grade"; the exit status (0 all pass, 1 a rule or grade fails
// or no symbol is found, 2 usage or an unreadable input).
int RunCheck(std::span<const std::string> args);
int RunGrade(std::span<const std::string> args);

}  // namespace itfcode
