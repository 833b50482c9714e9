// Turns the texts of a run into their output lines, images and messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "code_line.h"
#include "image_target.h"
#include "label_text_row.h"
#include "line_reader.h"
#include "options.h"
#include "output_stream.h"

namespace itfcode {

// Where a text came from, as a message names it: "codes.txt:17:3" (a line of a file, "-" for
// standard input) or "argument 2:3"; no column for what concerns the whole text.
struct Place {
    const std::string* source = nullptr;  // null for an argument
    std::size_t number = 0;               // the line, or the argument
    std::size_t column = 0;               // in characters from 1; 0 for the whole text
};

// Why a text over kMaxTextBytes is refused.
std::string TooLongReason();

// `text` without the spaces and tabs around it; `skipped` counts those before it.
std::string_view Trimmed(std::string_view text, std::size_t& skipped);

class CodeWriter {
  public:
    CodeWriter(const Options& options, OutputStream& out, OutputStream& err,
               std::vector<ImageTarget>& images)
        : options_(options),
          rules_{.mode = options.mode, .indicator = options.indicator},
          widthRules_(WidthRulesOf(rules_)),
          roomFactor_(options.withDigits ? 3 : 1),
          out_(out),
          err_(err),
          images_(images),
          notesGtin13_(options.mode == Mode::kItf14 || options.mode == Mode::kCheck) {}

    // Encodes a line or an argument and writes its output line: its code string, or an empty
    // line and a message for a refused text.
    void Text(const std::string* source, std::size_t number, std::string_view text) {
        std::size_t skipped = 0;
        if (options_.trim)
            text = Trimmed(text, skipped);
        // One call of EncodeLine, so that it is inlined here for every mode.
        char* room = out_.LineRoom(CodeRoom(text.size()) * roomFactor_);
        EncodeLine(text, rules_, out_.Charset(), room, result_);
        switch (result_.status) {
            case LineStatus::kBlank:
                out_.EndLine(0);
                break;
            case LineStatus::kEncoded:
                out_.EndLine(roomFactor_ != 1 ? PutDigits(room) : result_.code.size());
                if (notesGtin13_ && LooksLikeGtin13(text))
                    LikelyGtin13({source, number, 0}, text);
                if (!images_.empty())
                    Draw(number, {source, number, 0});
                break;
            case LineStatus::kRefused:
                Refuse({source, number, result_.column > 0 ? result_.column + skipped : 0},
                       result_.reason);
                break;
        }
    }

    // Every line of `reader`, named after `source` in messages.
    void Lines(LineReader& reader, const std::string& source);

    // An empty output line and the message that says why.
    void Refuse(const Place& place, std::string_view reason) {
        out_.EmptyLine();
        Report(place, reason);
    }

    // A message on standard error, "itfcode: -:17:3: 'a' is not a digit 0-9"; the run ends
    // with exit status 1.
    void Report(const Place& place, std::string_view reason);
    // A message on standard error, "itfcode: " and `text`, that leaves the exit status as it is.
    void Note(std::string_view text);

    // Draws the image of the code just encoded as number `imageNumber`; an image not made is
    // reported at `place`, and costs the text output nothing.
    void Draw(std::size_t imageNumber, const Place& place);

    // Moves the code string at `room` up and writes "digits<TAB>" in front of it (--with-digits);
    // returns the length of the line. The digits (a GTIN-14, or the text and a check digit) and
    // the tab take at most twice the code string's room, two bytes a character.
    [[gnu::noinline]] std::size_t PutDigits(char* room);

    // --itf14 and --check take 13 digits as digits without their check digit; those that end in
    // a GTIN-13's are counted (`digits` encoded at `place`), and NoteLikelyGtin13s() says once
    // that they may be GTIN-13s, which --gtin takes as such.
    bool NotesGtin13() const { return notesGtin13_; }
    [[gnu::noinline]] void LikelyGtin13(const Place& place, std::string_view digits);
    void NoteLikelyGtin13s();
    [[gnu::noinline]] static std::string FirstLikelyGtin13(const Place& place,
                                                           std::string_view digits);

    const LineRules& Rules() const { return rules_; }
    // The rules as a table by width, for texts taken by the fast paths.
    const itf::WidthRules& WidthRules() const { return widthRules_; }
    bool HasImages() const { return !images_.empty(); }
    // The text lines of the labels drawn next (--label-text), when the run has a PDF.
    void SetLabelText(LabelTextRow* row) { labelText_ = row; }
    LabelTextRow* LabelText() const { return labelText_; }
    LineResult& Result() { return result_; }
    bool AnyRefused() const { return refused_; }
    // An image could not be written for a full disk: no more texts are to be taken.
    bool Stopped() const { return stopped_; }

  private:
    // The output a run of lines of one width is encoded into at a time.
    static constexpr std::size_t kRunChunkBytes = std::size_t{16} << 10;

    void SameWidthRun(LineReader& reader, const std::string& source, const Line& last);
    void MixedRun(LineReader& reader, const std::string& source);
    void CountLikelyGtin13s(std::string_view lines, const std::string& source,
                            std::size_t firstNumber);

    const Options& options_;
    LineRules rules_;
    itf::WidthRules widthRules_;
    // The room of a line in code strings' rooms: three with the digits in front (see PutDigits).
    std::size_t roomFactor_;
    OutputStream& out_;
    OutputStream& err_;
    std::vector<ImageTarget>& images_;
    LineResult result_;
    bool refused_ = false;
    bool notesGtin13_;
    std::size_t likelyGtin13s_ = 0;
    std::string firstLikelyGtin13_;  // "codes.txt:4: 4006381333931"
    bool stopped_ = false;
    LabelTextRow* labelText_ = nullptr;
};

}  // namespace itfcode
