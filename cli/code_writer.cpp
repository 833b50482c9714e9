#include "code_writer.h"

namespace itfcode {

std::string_view Trimmed(std::string_view text, std::size_t& skipped) {
    const std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        skipped = text.size();
        return {};
    }
    skipped = first;
    return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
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
