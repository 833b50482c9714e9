#include "code_writer.h"

#include <algorithm>
#include <cstring>

#include "itf_encoder.h"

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
        if (stopped_)
            break;
        if (runs && result_.status == LineStatus::kEncoded) {
            // A GTIN of any width is taken by the lines of mixed widths as fast as in a run of
            // one width; with an indicator, GTINs go one at a time.
            if (rules_.mode != Mode::kGtin || rules_.indicator)
                SameWidthRun(reader, source, line);
            MixedRun(reader, source);
        }
    }
}

// The lines after a run of one width, of any widths that the mode takes, straight from the read
// buffer, up to the first line that is not whole there or not encoded (which goes back to the
// reader, and to the general path, which says why).
[[gnu::noinline]] void CodeWriter::MixedRun(LineReader& reader, const std::string& source) {
    const std::string_view buffered = reader.Buffered();
    const std::size_t firstNumber = reader.LinesHandedOut() + 1;
    const itf::CodeCharacter lineEnd = out_.Charset()['\n'];
    std::size_t taken = 0;
    std::size_t lines = 0;
    for (;;) {
        const itf::LinesResult run = itf::EncodeLines(
            buffered.data() + taken, buffered.size() - taken, widthRules_, out_.Charset(), lineEnd,
            out_.LineRoom(kRunChunkBytes), kRunChunkBytes);
        out_.Wrote(run.bytesWritten);
        if (notesGtin13_)
            CountLikelyGtin13s(buffered.substr(taken, run.bytesRead), source, firstNumber + lines);
        taken += run.bytesRead;
        lines += run.lines;
        if (run.lines == 0)
            break;
    }
    reader.Skip(taken, lines);
}

// The 13-digit lines among `lines`, the first numbered `firstNumber`, that look like GTIN-13s.
void CodeWriter::CountLikelyGtin13s(std::string_view lines, const std::string& source,
                                    std::size_t firstNumber) {
    std::size_t number = firstNumber;
    for (std::size_t at = 0; at < lines.size(); ++number) {
        const std::size_t lf = lines.find('\n', at);
        const std::size_t width = lf - at - (lf > at && lines[lf - 1] == '\r' ? 1 : 0);
        if (width == 13 && LooksLikeGtin13At(lines.data() + at))
            LikelyGtin13({&source, number, 0}, lines.substr(at, 13));
        at = lf + 1;
    }
}

// Most files of codes hold lines of one width: the lines after `last` that are as wide and end
// the same way are taken straight from the read buffer, with no search for their end, as long as
// each gets its code string. The first other line goes back to the reader, which says why.
void CodeWriter::SameWidthRun(LineReader& reader, const std::string& source, const Line& last) {
    const std::size_t width = last.text.size();
    const std::size_t step = width + (last.crlf ? 2 : 1);
    const std::string_view buffered = reader.Buffered();
    const char* at = buffered.data();
    const char* const end = at + buffered.size();
    std::size_t lines = 0;
    const auto endsLikeLast = [&](const char* line) {
        return line[step - 1] == '\n' && (!last.crlf || line[width] == '\r');
    };
    if (rules_.mode == Mode::kGtin) {
        // A GTIN is turned into its GTIN-14 first: one line at a time.
        while (static_cast<std::size_t>(end - at) >= step && endsLikeLast(at)) {
            char* room = out_.LineRoom(CodeRoom(width));
            EncodeLine({at, width}, rules_, out_.Charset(), room, result_);
            if (result_.status != LineStatus::kEncoded)
                break;
            out_.EndLine(result_.code.size());
            at += step;
            ++lines;
        }
        reader.Skip(static_cast<std::size_t>(at - buffered.data()), lines);
        return;
    }
    // The other modes: many lines in one call of the encoder, which checks their digits (and a
    // given check digit) itself and stops before a line it refuses.
    const itf::RunCheck check = rules_.mode == Mode::kPlain ? itf::RunCheck::kNone
                                : rules_.mode == Mode::kCheck || width % 2 != 0
                                    ? itf::RunCheck::kAppend
                                    : itf::RunCheck::kVerify;
    // Room for the code string of a line, its check digit included, and a line end of two bytes.
    const std::size_t lineRoom = 2 * itf::CodeLength(width + 1) + 2;
    const std::size_t chunk = std::max<std::size_t>(1, kRunChunkBytes / lineRoom);
    const itf::CodeCharacter lineEnd = out_.Charset()['\n'];
    for (;;) {
        std::size_t count = 0;
        const std::size_t whole = std::min(chunk, static_cast<std::size_t>(end - at) / step);
        while (count < whole && endsLikeLast(at + count * step)) ++count;
        if (count == 0)
            break;
        const itf::RunResult run = itf::EncodeRun(at, width, step, count, check, out_.Charset(),
                                                  lineEnd, out_.LineRoom(count * lineRoom));
        out_.Wrote(run.bytes);
        if (notesGtin13_ && width == 13) {
            // Up to the first that looks so, which is kept; after it only counted, without a
            // branch (one line in ten looks so, at random) and in a local no store can alias.
            std::size_t k = 0;
            for (; likelyGtin13s_ == 0 && k < run.texts; ++k) {
                if (LooksLikeGtin13At(at + k * step)) {
                    firstLikelyGtin13_ = FirstLikelyGtin13(
                        {&source, last.number + lines + k + 1, 0}, {at + k * step, width});
                    likelyGtin13s_ = 1;
                }
            }
            std::size_t likely = 0;
            for (const char* text = at + k * step; k < run.texts; ++k, text += step)
                likely += LooksLikeGtin13At(text) ? 1 : 0;
            likelyGtin13s_ += likely;
        }
        at += run.texts * step;
        lines += run.texts;
        if (run.texts < count || count < chunk)
            break;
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

namespace {

// "codes.txt:17:3", "argument 2".
std::string Where(const Place& place) {
    std::string message;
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
    return message;
}

}  // namespace

void CodeWriter::Report(const Place& place, std::string_view reason) {
    std::string message = "itfcode: " + Where(place) + ": ";
    message += reason;
    err_.TextLine(message);
    refused_ = true;
}

void CodeWriter::Note(std::string_view text) { err_.TextLine("itfcode: " + std::string(text)); }

std::string CodeWriter::FirstLikelyGtin13(const Place& place, std::string_view digits) {
    return Where(place) + ": " + std::string(digits);
}

void CodeWriter::LikelyGtin13(const Place& place, std::string_view digits) {
    if (likelyGtin13s_++ == 0)
        firstLikelyGtin13_ = FirstLikelyGtin13(place, digits);
}

void CodeWriter::NoteLikelyGtin13s() {
    if (likelyGtin13s_ == 0)
        return;
    const bool one = likelyGtin13s_ == 1;
    const std::string more = one ? std::string()
                                 : " and " + std::to_string(likelyGtin13s_ - 1) + " more input" +
                                       (likelyGtin13s_ == 2 ? "" : "s") + " of 13 digits";
    const std::string took = options_.mode == Mode::kItf14
                                 ? " as 13 digits without their check digit and added one"
                                 : " as digits without their check digit and appended one";
    err_.TextLine("itfcode: " + firstLikelyGtin13_ + more + (one ? " ends" : " end") +
                  " in a GTIN-13's check digit: " + (one ? "it" : "they") + " may be " +
                  (one ? "a " : "") + "GTIN-13" + (one ? "" : "s") + " with " +
                  (one ? "its" : "their") + " check digit, which " +
                  (options_.mode == Mode::kItf14 ? "--itf14" : "--check") + " took" + took +
                  "; --gtin takes a GTIN-13 as such");
}

void CodeWriter::Draw(std::size_t imageNumber, const Place& place) {
    for (ImageTarget& target : images_) {
        const ImageTarget::Drawn drawn =
            target.Draw(imageNumber, result_.Digits(), place.source ? "line" : "argument");
        if (drawn.ok)
            continue;
        stopped_ = stopped_ || drawn.stop;
        if (drawn.message.empty()) {
            refused_ = true;
        } else {
            Report(place, drawn.message);
        }
    }
}

}  // namespace itfcode
