// Where the images of the codes go (--svg PATH, and any other image format), and its rules:
//
// - A path that ends in a separator or names an existing folder is a folder: it is created with
//   its parents when missing, and each code goes to a numbered file, 000017.svg for line 17.
//   A folder that already holds numbered images of this kind (an earlier run's) is refused
//   before anything is written, so that it never mixes old codes with new ones.
// - Any other path is one file, for one code; a second code gets no image, and is reported once.
// - A target that cannot be written is found by Prepare(), before any line is read.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "byte_sink.h"

namespace itfcode {

class ImageTarget {
  public:
    // Writes the image of `digits` (check digit included) to `out`, piece by piece; or returns
    // false having written nothing, the reason in `whyNot`, when that code cannot be drawn (a
    // PNG too large), or false when `out` refused a piece.
    using Render =
        std::function<bool(std::string_view digits, itf::ByteSink& out, std::string& whyNot)>;

    // `option` names the target in messages ("--svg"); `extension` ("svg") ends the numbered
    // file names and tells which files in a folder are images of this kind.
    ImageTarget(std::string option, std::string path, std::string extension, Render render);

    // Makes the target ready: creates a missing folder and checks that it can be written and
    // holds no earlier images, or that the one file can be written. Nothing is left behind for a
    // file that did not exist. Returns the usage error, if any.
    std::optional<std::string> Prepare();

    struct Drawn {
        bool ok = true;
        std::string message;  // why not, when !ok; empty when that was said before
    };
    // Writes the image of the code of text `number` (a line, a row or an argument).
    Drawn Draw(std::size_t number, std::string_view digits);

    bool IsFolder() const { return folder_; }
    const std::string& Path() const { return path_; }
    const std::string& Option() const { return option_; }

  private:
    std::string FileFor(std::size_t number) const;
    std::optional<std::string> PrepareFolder();
    std::optional<std::string> PrepareFile();

    std::string option_;
    std::string path_;
    std::string extension_;
    Render render_;
    bool folder_ = false;
    bool drawn_ = false;  // the one file holds a code
    bool secondReported_ = false;
};

}  // namespace itfcode
