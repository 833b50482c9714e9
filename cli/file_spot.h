// Paths taken apart, and what tells two names of one output apart from two outputs, also for
// a file that is not there yet.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "platform.h"

namespace itfcode {

bool IsPathSeparator(char c);
// The path without the separators at its end (a lone "/" stays).
std::string_view WithoutEndSeparators(std::string_view path);
// The folder a path is in: "" for a bare name (the current folder).
std::string ParentOf(std::string_view path);

// A file by its id when it is there, else by its folder's id and its name in that folder.
struct FileSpot {
    platform::FileId file;
    platform::FileId folder;
    std::string name;
};
FileSpot SpotOf(const std::string& path);
FileSpot SpotOf(std::FILE* stream);
bool SameSpot(const FileSpot& a, const FileSpot& b);

}  // namespace itfcode
