#include "code_writer.h"

#include <algorithm>
#include <cstring>

namespace itfcode {

std::string TooLongReason() {
    return "longer than " + std::to_string(kMaxTextBytes) + " bytes, the longest line taken";
}

std::string_view Trimmed(std::string_view text, std::size_t& skipped) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        skipped = text.size();
        return {};
    }
    skipped = first;
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// The line loop is where the time goes: the reader, the checks and the encoder are all inlined
// into it (they are called from elsewhere too, so the compiler would not do it on its own).
[[gnu::flatten]] void CodeWriter::Lines(LineReader& reader, const std::string& source) {
    // The run of lines as wide as the last is for the plain line, its code string alone.
    const bool runs = !options_.trim && roomFactor_ == 1 && images_.empty();
    Line line;
    while (reader.Next(line)) {
        if (line.tooLong) {
            Refuse({&source, line.number, 0}, TooLongReason());
            continue;
        }
        Text(&source, line.number, line.text);
        if (runs && result_.status == LineStatus::kEncoded)
            SameWidthRun(reader, line);
    }
}

// Most files of codes hold lines of one width: the lines after `last` that are as wide and end
// the same way are taken straight from the read buffer, with no search for their end, as long as
// each gets its code string. The first other line goes back to the reader, which says why.
void CodeWriter::SameWidthRun(LineReader& reader, const Line& last) {
    const std::size_t width = last.text.size();
    const std::size_t step = width + (last.crlf ? 2 : 1);
    const std::string_view buffered = reader.Buffered();
    const char* at = buffered.data();
    const char* const end = at + buffered.size();
    std::size_t lines = 0;
    // A text that is encoded holds only digits, so no line end hides inside it.
    while (static_cast<std::size_t>(end - at) >= step && at[step - 1] == '\n' &&
           (!last.crlf || at[width] == '\r')) {
        char* room = out_.LineRoom(CodeRoom(width));
        EncodeLine({at, width}, rules_, out_.Charset(), room, result_);
        if (result_.status != LineStatus::kEncoded)
            break;
        out_.EndLine(result_.code.size());
        at += step;
        ++lines;
    }
    reader.Skip(static_cast<std::size_t>(at - buffered.data()), lines);
}

std::size_t CodeWriter::PutDigits(char* room) {
    const itf::CodeCharset& charset = out_.Charset();
    const std::size_t prefix = (result_.DigitCount() + 1) * charset['0'].length;
    std::memmove(room + prefix, result_.code.data(), result_.code.size());
    char* at = room;
    const auto put = [&](char c) {
        const itf::CodeCharacter& character = charset[static_cast<unsigned char>(c)];
        for (unsigned k = 0; k < character.length; ++k) *at++ = character.bytes[k];
    };
    for (const char digit : result_.Digits()) put(digit);
    put('\t');
    return prefix + result_.code.size();
}

void CodeWriter::Report(const Place& place, std::string_view reason) {
    std::string message = "itfcode: ";
    if (place.source != nullptr) {
        message += *place.source;
        message += ':';
    } else {
        message += "argument ";
    }
    message += std::to_string(place.number);
    if (place.column > 0) {
        message += ':';
        message += std::to_string(place.column);
    }
    message += ": ";
    message += reason;
    err_.TextLine(message);
    refused_ = true;
}

void CodeWriter::Draw(std::size_t imageNumber, const Place& place) {
    for (ImageTarget& target : images_) {
        const ImageTarget::Drawn drawn = target.Draw(imageNumber, result_.Digits());
        if (drawn.ok)
            continue;
        if (drawn.message.empty()) {
            refused_ = true;
        } else {
            Report(place, drawn.message);
        }
    }
}

}  // namespace itfcode
