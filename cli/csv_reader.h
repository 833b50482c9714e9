// Splits the lines of a CSV file (RFC 4180) into records and fields, with bounded memory.
//
// Fields are separated by the delimiter (`,` `;` or tab); a field that begins with a quote runs
// to the closing quote, a doubled quote inside standing for one, and may hold delimiters and line
// ends. Records end with LF or CR LF outside quotes. A record is handed out as the bytes it came
// in, with where each field lies in them, so that it can be written again byte for byte. Input
// that breaks the rules is read as Python's csv module reads it: a quote inside an unquoted field
// is an ordinary character, and so is text after a closing quote; a quote never closed runs to
// the end of the input (or of the length limit).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "line_reader.h"

namespace itfcode {

// Where `c` is next in [from, end), or `end`. Fields are short, so eight bytes at a time in a
// word beat a call to memchr: a byte equal to `c` becomes zero, and the lowest zero byte of a
// word is found exactly (the carries of the subtraction only run upwards).
inline std::size_t FindByte(const char* base, std::size_t from, std::size_t end, char c) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101u;
        constexpr std::uint64_t kHighs = 0x8080808080808080u;
        const std::uint64_t pattern = kOnes * static_cast<unsigned char>(c);
        for (; from + 8 <= end; from += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, base + from, 8);
            const std::uint64_t x = word ^ pattern;
            const std::uint64_t zero = (x - kOnes) & ~x & kHighs;
            if (zero != 0)
                return from + static_cast<std::size_t>(std::countr_zero(zero) / 8);
        }
    }
    while (from < end && base[from] != c) ++from;
    return from;
}

struct CsvField {
    std::uint32_t begin = 0;  // in the record's text, the opening quote included
    std::uint32_t size = 0;   // its bytes, quotes included
    bool quoted = false;      // began with a quote
    bool escaped = false;     // its value differs from the bytes between its quotes
};

struct CsvRecord {
    std::size_t number = 0;    // 1 for the first record (the header, if there is one)
    std::size_t line = 0;      // the line it begins on
    std::string_view text;     // its bytes without the last line end; inner line ends as they came
    bool crlf = false;         // its last line ended in CR LF
    bool tooLong = false;      // longer than the limit: text and fields dropped
    bool blank = false;        // an empty line: no field at all
    std::size_t lastLine = 0;  // the line it ends on
    // For a record over several lines: where the last quote that ran over a line end opened
    // (line, and column in characters), and whether it was never closed, the record running to
    // the end of the input.
    std::size_t quoteLine = 0;
    std::size_t quoteColumn = 0;
    bool unclosed = false;
    std::vector<CsvField> fields;

    // The value of field `i`: quotes removed, doubled quotes made single. Views `text` when it
    // can, else `scratch`.
    std::string_view Value(std::size_t i, std::string& scratch) const;
    // Where byte `offset` of `text` lies: the line (from `line`) and the column in characters.
    void Position(std::size_t offset, std::size_t& lineNumber, std::size_t& column) const;
};

// The fields of `text`, one line of a CSV without its line end, as CsvReader splits them, with
// field `column`'s value in `value`; 0 when a quoted field is not closed on the line, holds a
// doubled quote or has text after its closing quote (which CsvReader reads as Python does), or
// the text is empty. For rows taken straight from the lines.
std::size_t QuickFields(std::string_view text, char d, std::size_t column, std::string_view& value);

// The delimiter of a file whose first line is `line`: of `,` `;` and tab, the one it holds most
// outside quotes (the first of them on a tie), `,` for none.
char DetectDelimiter(std::string_view line);

class CsvReader {
  public:
    // A `delimiter` of 0 is found from the first line (DetectDelimiter).
    CsvReader(LineReader& lines, char delimiter, std::size_t maxRecordBytes);
    // The delimiter: once the first record is read, the one found.
    char Delimiter() const { return delimiter_; }

    // The next record, or false at the end of the input. The views stay valid until the next call.
    bool Next(CsvRecord& record);
    // Counts `records` taken from the lines by the caller itself, whole lines each.
    void Skip(std::size_t records) { recordNumber_ += records; }

  private:
    enum class State { kFieldStart, kQuoted };
    // Splits `text` from `from` on into fields; false when it ends inside quotes. `keep` adds the
    // fields to the record (not for a record past the limit, whose quotes are only followed).
    bool Scan(std::string_view text, std::size_t from, CsvRecord& record, bool keep);

    // Notes where a quote left open at the end of `text`, line `number`, opened, if it opened in
    // the last Scan (which began at `from`, the start of that line).
    void NoteOpenQuote(std::string_view text, std::size_t from, std::size_t number);

    LineReader& lines_;
    char delimiter_;
    std::size_t maxRecordBytes_;
    std::size_t recordNumber_ = 0;
    std::string gathered_;  // a record of several lines
    State state_ = State::kFieldStart;
    std::size_t quoteAt_ = 0;    // where the last quote that opened a field in Scan is
    bool quoteOpened_ = false;   // one opened in the last Scan
    std::size_t quoteLine_ = 0;  // of the quote left open
    std::size_t quoteColumn_ = 0;
};

}  // namespace itfcode
