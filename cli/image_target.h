// Where the images of the codes go (--svg PATH, and any other image format), and its rules:
//
// - A path that ends in a separator or names an existing folder is a folder: it is created with
//   its parents when missing, and each code goes to a file of its own, named after its line
//   (000017.svg for line 17) or after its digits (--image-names digits). The folder is held for
//   the run by a lock file; a folder that already holds images of this kind (an earlier run's)
//   is refused before anything is written, so that it never mixes old codes with new ones.
// - Any other path is one file, for one code; a second code gets no image, and is reported once.
//   A format whose file holds many (ZPL: one label after another) writes every code to it, in
//   order, and puts the file in place, replacing one of its name, when the run ends (Finish). A
//   code may add nothing to it for a while (a PDF writes a page once it is full).
// - Every image is written whole under a scratch name beside it, created new, then renamed into
//   place: a reader never sees half an image, and no file that was there (nor what a link points
//   to) is ever written into. In a folder an image never replaces a file of its name; where the
//   system can (Linux), a folder's images are made without a name and named once whole.
// - A target that cannot be written is found by Prepare(), before any line is read; what it made
//   for a target that is not used in the end (the lock, empty folders) goes with the target.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "options.h"
#include "platform.h"

#include "byte_sink.h"

namespace itfcode {

class ImageTarget {
  public:
    // Writes the image of `digits` (check digit included) to `out`, piece by piece; or returns
    // false having written nothing, the reason in `whyNot`, when that code cannot be drawn (a
    // PNG too large), or false when `out` refused a piece.
    using Render =
        std::function<bool(std::string_view digits, itf::ByteSink& out, std::string& whyNot)>;

    // `option` names the target in messages ("--svg"); `extension` ("svg") ends the image file
    // names and tells which files in a folder are images of this kind.
    ImageTarget(std::string option, std::string path, std::string extension, ImageNames names,
                Render render, bool fileHoldsAll = false);
    ~ImageTarget();
    ImageTarget(ImageTarget&&) noexcept;
    ImageTarget& operator=(ImageTarget&&) noexcept;

    // Makes the target ready: creates a missing folder, takes its lock and checks that it holds
    // no earlier images, or checks that the one file can be written. Returns the usage error, if
    // any; then nothing is left behind.
    std::optional<std::string> Prepare();

    struct Drawn {
        bool ok = true;
        bool stop = false;    // the disk is full: no more images can be written
        std::string message;  // why not, when !ok; empty when that was said before
    };
    // Writes the image of the code of text `number`, a line (or a row) or an argument as
    // `numberName` says.
    Drawn Draw(std::size_t number, std::string_view digits, std::string_view numberName);

    // Gives up the folder: its lock file is removed. (The folders made for the target go with
    // it when they stayed empty, once every lock in them is gone.)
    void ReleaseLock();

    // Puts the one file that holds all codes in place; returns why it could not be, if so.
    std::optional<std::string> Finish();

    // For a format whose one file ends with more than its last code (a PDF's page tree and
    // cross-reference table): what Finish writes after the codes, when the file holds any.
    void SetClosing(std::function<std::string()> closing) { closing_ = std::move(closing); }

    // Whether `path` is a name this folder target gives a file of its own: an image of its
    // kind or its lock. Known after Prepare().
    bool MakesName(const std::string& path) const;

    bool IsFolder() const { return folder_; }
    const std::string& Path() const { return path_; }
    const std::string& Option() const { return option_; }

  private:
    // What Prepare() made, undone by Release() or at the end of the target.
    struct Held {
        std::string lock;                  // the lock file, when taken
        std::vector<std::string> folders;  // made by this run, the deepest last
        ~Held();
        void ReleaseLock();
    };

    std::string LockName() const;
    std::string FileFor(std::size_t number, std::string_view digits) const;
    std::optional<std::string> PrepareFolder();
    std::optional<std::string> PrepareFile();
    std::optional<std::string> MakeFolders(const std::string& path);
    std::optional<std::string> TakeLock();
    std::optional<std::string> RefuseEarlierImages() const;
    Drawn Failed(const std::string& file, const platform::FileError& error) const;
    Drawn Append(std::string_view digits);
    struct AllInOne;  // the one file of all codes, while it is written

    std::string option_;
    std::string path_;
    std::string extension_;
    ImageNames names_;
    Render render_;
    std::function<std::string()> closing_;
    bool fileHoldsAll_ = false;
    std::unique_ptr<AllInOne> all_;
    itf::StringSink label_;  // the label being drawn, its room kept for the next
    bool folder_ = false;
    bool unnamed_ = false;  // the folder's images made without a name, then named
    bool drawn_ = false;    // the one file holds a code
    bool secondReported_ = false;
    std::size_t written_ = 0;
    std::unique_ptr<Held> held_ = std::make_unique<Held>();
    // With names from the digits: the line that each name was written for.
    std::unordered_map<std::string, std::size_t> linesOfNames_;
};

}  // namespace itfcode
