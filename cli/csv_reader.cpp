/*
 * Splits CSV lines into records whose fields are offsets into the record's bytes, and extracts a
 * field's value on request. Next() takes a line and Scan() splits it; state_ survives between
 * scans, so a field still inside quotes goes on in the next line. The lines of such a record are
 * joined in gathered_, where the offsets already noted still hold because the text only grows at
 * its end. QuickFields() keeps no state and returns 0 for rows it leaves to the reader.
 */
#include "csv_reader.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace itfcode {

std::string_view CsvRecord::Value(std::size_t i, std::string& scratch) const {
    const CsvField& f = fields[i];
    const std::string_view raw = text.substr(f.begin, f.size);
    if (!f.quoted)
        return raw;
    // Without `escaped`, Scan() met the closing quote as the field's last byte, so there are at
    // least two bytes here and the subtraction cannot wrap. A lone quote at the end is marked
    // escaped.
    if (!f.escaped)
        return raw.substr(1, raw.size() - 2);
    // Inside the quotes a doubled quote is one; after the closing quote (or with none) every
    // byte is itself.
    scratch.clear();
    // Starts behind the opening quote: "a""b"c gives a"bc.
    std::size_t k = 1;
    for (; k < raw.size(); ++k) {
        if (raw[k] == '"') {
            if (k + 1 < raw.size() && raw[k + 1] == '"') {
                scratch += '"';
                ++k;
                continue;
            }
            ++k;
            break;
        }
        scratch += raw[k];
    }
    scratch.append(raw.substr(std::min(k, raw.size())));
    return scratch;
}

void CsvRecord::Position(std::size_t offset, std::size_t& lineNumber, std::size_t& column) const {
    lineNumber = line;
    column = 1;
    // The CR of a CR LF takes no column. In "ab\r\ncd", offset 4 is column 1 of the following
    // line.
    for (std::size_t k = 0; k < offset && k < text.size(); ++k) {
        const auto byte = static_cast<unsigned char>(text[k]);
        if (byte == '\n') {
            ++lineNumber;
            column = 1;
        } else if ((byte & 0xC0) != 0x80 &&
                   !(byte == '\r' && k + 1 < text.size() && text[k + 1] == '\n')) {
            ++column;  // a character begins here: not a UTF-8 continuation byte
        }
    }
}

std::size_t QuickFields(std::string_view text, char d, std::size_t column,
                        std::string_view& value) {
    if (text.empty())
        return 0;
    std::size_t fields = 0;
    for (std::size_t pos = 0;; ++fields) {
        std::size_t stop;
        std::string_view field;
        if (pos < text.size() && text[pos] == '"') {
            const std::size_t close = FindByte(text.data(), pos + 1, text.size(), '"');
            if (close == text.size())
                return 0;
            stop = close + 1;
            // A doubled quote ends up here too: its second quote is neither the end nor the
            // delimiter.
            if (stop < text.size() && text[stop] != d)
                return 0;
            field = text.substr(pos + 1, close - pos - 1);
        } else {
            stop = FindByte(text.data(), pos, text.size(), d);
            field = text.substr(pos, stop - pos);
        }
        if (fields == column)
            value = field;
        // A delimiter at the very end does not stop here: pos then equals the size, and one more
        // round counts the empty last field, so "a;" has two.
        if (stop == text.size())
            return fields + 1;
        pos = stop + 1;
    }
}

char DetectDelimiter(std::string_view line) {
    constexpr char kDelimiters[] = {',', ';', '\t'};
    std::size_t counts[3] = {};
    bool quoted = false;
    for (const char c : line) {
        // A doubled quote flips this twice and changes nothing. In a;"b,c,d";e only the two
        // semicolons count.
        if (c == '"') {
            quoted = !quoted;
        } else if (!quoted) {
            for (std::size_t k = 0; k < 3; ++k) counts[k] += c == kDelimiters[k] ? 1 : 0;
        }
    }
    std::size_t best = 0;
    for (std::size_t k = 1; k < 3; ++k) best = counts[k] > counts[best] ? k : best;
    return kDelimiters[best];
}

CsvReader::CsvReader(LineReader& lines, char delimiter, std::size_t maxRecordBytes)
    : lines_(lines), delimiter_(delimiter), maxRecordBytes_(maxRecordBytes) {}

void CsvReader::NoteOpenQuote(std::string_view text, std::size_t from, std::size_t number) {
    // When the last Scan opened no quote, the open one began on an earlier line, and the place
    // noted then must stay.
    if (!quoteOpened_)
        return;
    quoteLine_ = number;
    quoteColumn_ = 1;
    for (std::size_t k = from; k < quoteAt_; ++k)
        quoteColumn_ += (static_cast<unsigned char>(text[k]) & 0xC0) != 0x80 ? 1 : 0;
}

bool CsvReader::Scan(std::string_view text, std::size_t from, CsvRecord& record, bool keep) {
    quoteOpened_ = false;
    const char* const base = text.data();
    const std::size_t end = text.size();
    std::size_t pos = from;
    CsvField ignored;
    // A field continued from the line before keeps its entry and its begin; only its size and
    // flags are updated.
    CsvField* field = keep && state_ == State::kQuoted ? &record.fields.back() : &ignored;
    for (;;) {
        if (state_ == State::kFieldStart) {
            if (keep) {
                record.fields.push_back({static_cast<std::uint32_t>(pos), 0, false, false});
                field = &record.fields.back();
            } else {
                field = &ignored;
            }
            if (pos < end && base[pos] == '"') {
                field->quoted = true;
                state_ = State::kQuoted;
                quoteAt_ = pos;
                quoteOpened_ = true;
                ++pos;
            } else {
                const std::size_t stop = FindByte(base, pos, end, delimiter_);
                field->size = static_cast<std::uint32_t>(stop - field->begin);
                if (stop == end)
                    return true;
                pos = stop + 1;
                continue;
            }
        }
        // Inside quotes: up to the next quote that is not doubled.
        const std::size_t quote = FindByte(base, pos, end, '"');
        // The size set here is final if the input ends now; otherwise the next Scan sets it again.
        // state_ stays kQuoted, which is how that Scan knows to resume inside the quotes.
        if (quote == end) {
            field->size = static_cast<std::uint32_t>(end - field->begin);
            field->escaped = true;  // no closing quote (yet)
            return false;
        }
        if (quote + 1 < end && base[quote + 1] == '"') {
            field->escaped = true;
            pos = quote + 2;
            continue;
        }
        // The closing quote; what follows up to the delimiter is taken as it is.
        state_ = State::kFieldStart;
        std::size_t stop = quote + 1;
        if (stop < end && base[stop] != delimiter_) {
            field->escaped = true;
            stop = FindByte(base, stop, end, delimiter_);
        }
        field->size = static_cast<std::uint32_t>(stop - field->begin);
        if (stop == end)
            return true;
        pos = stop + 1;
    }
}

bool CsvReader::Next(CsvRecord& record) {
    Line line;
    if (!lines_.Next(line))
        return false;
    record.number = ++recordNumber_;
    // Settled once, by the first line, even an empty one, which gives a comma for the whole input.
    if (delimiter_ == '\0')
        delimiter_ = DetectDelimiter(line.text);
    record.line = line.number;
    record.fields.clear();
    record.tooLong = line.tooLong;
    record.blank = !line.tooLong && line.text.empty();
    record.crlf = line.crlf;
    record.text = line.text;
    record.lastLine = line.number;
    record.quoteLine = 0;
    record.quoteColumn = 0;
    record.unclosed = false;
    state_ = State::kFieldStart;
    if (record.tooLong || record.blank)
        return true;
    if (Scan(line.text, 0, record, true))
        return true;

    // A quoted field goes on over the next lines: the record is gathered, up to the limit.
    NoteOpenQuote(line.text, 0, line.number);
    gathered_.assign(line.text);
    bool keep = true;
    for (;;) {
        // Saved before `line` is overwritten: the end of the previous line is what goes between
        // the two.
        const bool crlf = line.crlf;
        if (!lines_.Next(line)) {
            record.unclosed = true;  // the quote is never closed: the record ends with the input
            break;
        }
        record.lastLine = line.number;
        if (line.tooLong) {
            keep = false;  // and the quote's state is lost with its text
            break;
        }
        const std::size_t from = gathered_.size() + (crlf ? 2 : 1);
        // Inner line ends count towards the limit: 10 bytes gathered, a CR LF and 5 more make 17.
        // Past it the text is dropped, but the lines are still scanned for the closing quote;
        // otherwise the rest of the field would be read as records of its own.
        if (keep && from + line.text.size() > maxRecordBytes_) {
            keep = false;
            gathered_.clear();
            record.fields.clear();
        }
        if (keep) {
            gathered_ += crlf ? "\r\n" : "\n";
            gathered_ += line.text;
        }
        record.crlf = line.crlf;
        // A dropped record has no gathered text, so each line is scanned alone and state_ carries
        // the open quote over.
        if (keep ? Scan(gathered_, from, record, true) : Scan(line.text, 0, record, false))
            break;
        if (keep) {
            NoteOpenQuote(gathered_, from, line.number);
        } else {
            NoteOpenQuote(line.text, 0, line.number);
        }
    }
    // Set only for a record that ran over a line end. CsvRows tells by a quoteLine of 0 that a
    // single line was too long, and words its message accordingly.
    record.quoteLine = quoteLine_;
    record.quoteColumn = quoteColumn_;
    if (!keep) {
        record.tooLong = true;
        record.fields.clear();
        gathered_.clear();
        gathered_.shrink_to_fit();
    }
    // Views the reader's own buffer, which the next record over several lines overwrites.
    record.text = gathered_;
    state_ = State::kFieldStart;
    return true;
}

}  // namespace itfcode
