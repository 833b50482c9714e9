// The input of lines: a file named on the command line, or standard input ("-").
#pragma once

#include <cstddef>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace itfcode {

class InputFile {
  public:
    // Opens `path` ("-" for standard input); returns why it cannot be read, naming it.
    std::optional<std::string> Open(const std::string& path);

    // The input as messages name it: the file name as given, or "-".
    const std::string& Name() const { return name_; }
    std::FILE* Stream() const { return stream_; }
    bool IsStandardInput() const { return !file_; }

    // As LineReader::ReadFn; a failure's reason is kept for Error().
    std::ptrdiff_t Read(char* buffer, std::size_t size);
    const std::string& Error() const { return error_; }

  private:
    struct Closer {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };
    std::unique_ptr<std::FILE, Closer> file_;
    std::FILE* stream_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace itfcode
