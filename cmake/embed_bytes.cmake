# Writes the bytes of a file as the entries of a C++ array of unsigned char, for a resource that
# a program carries inside it (no file beside the program to lose).
# Usage: cmake -DIN=font.ttf -DOUT=font_bytes.inc -P embed_bytes.cmake
file(READ ${IN} hex HEX)
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
string(REGEX REPLACE "((0x..,){24})" "\\1\n" bytes "${bytes}")
cmake_path(GET IN FILENAME name)
file(WRITE ${OUT} "// Made from ${name} by cmake/embed_bytes.cmake.\n${bytes}\n")
