// Where the bytes of a picture go, piece by piece and in order (a file, a string), so that a
// large picture is written as it is made instead of held whole.
#pragma once

#include <string>
#include <string_view>

namespace itf {

class ByteSink {
  public:
    // False when the bytes cannot be taken: the picture is then given up.
    virtual bool Write(std::string_view bytes) = 0;

  protected:
    ~ByteSink() = default;
};

// The bytes kept in a string.
class StringSink final : public ByteSink {
  public:
    bool Write(std::string_view bytes) override {
        text.append(bytes);
        return true;
    }
    std::string text;
};

}  // namespace itf
