/*
 * Cuts paths at their separators, as text alone, and settles whether two outputs land in one
 * place. SpotOf leaves a regular file to its id, and goes on to the parent folder and the last
 * name only without one. SameSpot then tries the file ids first, and the folder and name second.
 */
#include "file_spot.h"

namespace itfcode {

bool IsPathSeparator(char c) {
#ifdef _WIN32
    return c == '/' || c == '\\';
#else
    return c == '/';
#endif
}

std::string_view WithoutEndSeparators(std::string_view path) {
    while (path.size() > 1 && IsPathSeparator(path.back())) path.remove_suffix(1);
    return path;
}

std::string ParentOf(std::string_view path) {
    path = WithoutEndSeparators(path);
    std::size_t at = path.size();
    while (at > 0 && !IsPathSeparator(path[at - 1])) --at;
    if (at == 0)
        return {};
    // A root is its own parent: "/" gives "/", while "/a" gives "/" and "a/b/" gives "a".
    return std::string(WithoutEndSeparators(path.substr(0, at)));
}

FileSpot SpotOf(const std::string& path) {
    FileSpot spot;
    spot.file = platform::IdOf(path);
    if (spot.file.regular)
        return spot;
    const std::string parent = ParentOf(path);
    spot.folder = platform::IdOfFolder(parent.empty() ? "." : parent);
    std::string_view name = WithoutEndSeparators(path);
    std::size_t start = name.size();
    while (start > 0 && !IsPathSeparator(name[start - 1])) --start;
    name.remove_prefix(start);
    spot.name = std::string(name);
    return spot;
}

FileSpot SpotOf(std::FILE* stream) {
    FileSpot spot;
    spot.file = platform::IdOf(stream);
    return spot;
}

bool SameSpot(const FileSpot& a, const FileSpot& b) {
    if (platform::SameFile(a.file, b.file))
        return true;
    // A stream's spot has no name, so it can match by file id alone.
    return !a.file.regular && !b.file.regular && !a.name.empty() &&
           platform::SameFolder(a.folder, b.folder) && platform::SameName(a.name, b.name);
}

}  // namespace itfcode
