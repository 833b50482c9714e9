// Prints the records and fields itfcode's CSV reader finds in files, for check_csv_python.py.
// Standard input names the files, one a line: "BUFFER DELIMITER PATH" (the read buffer's size,
// the delimiter as a decimal byte value). For each file the output is "file N" and then, for
// each record, "record K" and its fields' values, each as "LENGTH:BYTES", all on one line.
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "csv_reader.h"
#include "line_reader.h"

int main() {
    std::ios::sync_with_stdio(false);
    std::string manifest;
    std::size_t files = 0;
    while (std::getline(std::cin, manifest)) {
        std::istringstream fields(manifest);
        std::size_t buffer = 0;
        int delimiter = 0;
        std::string path;
        fields >> buffer >> delimiter;
        std::getline(fields >> std::ws, path);
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            std::perror(path.c_str());
            return 2;
        }
        itfcode::LineReader lines(
            [file](char* data, std::size_t size) -> std::ptrdiff_t {
                return static_cast<std::ptrdiff_t>(std::fread(data, 1, size, file));
            },
            1'000'000, buffer);
        itfcode::CsvReader reader(lines, static_cast<char>(delimiter), 1'000'000);
        itfcode::CsvRecord record;
        std::string scratch;
        std::cout << "file " << ++files << '\n';
        while (reader.Next(record)) {
            std::cout << "record " << record.fields.size() << '\n';
            for (std::size_t i = 0; i < record.fields.size(); ++i) {
                const std::string_view value = record.Value(i, scratch);
                std::cout << value.size() << ':' << value;
            }
            std::cout << '\n';
        }
        std::fclose(file);
    }
    return 0;
}
