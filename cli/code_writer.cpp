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
    Line line;
    while (reader.Next(line)) {
        if (line.tooLong) {
            Refuse({&source, line.number, 0}, TooLongReason());
        } else {
            Text(&source, line.number, line.text);
        }
    }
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
    if (images_ == nullptr)
        return;
    const ImageTarget::Drawn drawn = images_->Draw(imageNumber, result_.Digits());
    if (drawn.ok)
        return;
    if (drawn.message.empty()) {
        refused_ = true;
    } else {
        Report(place, drawn.message);
    }
}

}  // namespace itfcode
