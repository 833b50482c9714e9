#include "csv_rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

namespace itfcode {
namespace {

// Room behind a code string that may be read (not used) by NeedsQuotes.
constexpr std::size_t kCodeReadBytes = 16;

// Whether `code` holds a quote or the delimiter `d`. Most code strings are under 16 bytes: two
// words, a byte equal to either becomes zero, and the lowest zero byte is found exactly (the
// carries only run upwards, so a false one sits above a true one). The bytes read past the code
// are masked off; the caller keeps kCodeReadBytes readable behind `code.data()`.
bool NeedsQuotes(std::string_view code, char d) {
    if (code.empty())
        return false;
    if (std::endian::native != std::endian::little || code.size() > kCodeReadBytes) {
        return code.find('"') != std::string_view::npos || code.find(d) != std::string_view::npos;
    }
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    constexpr std::uint64_t kHighs = 0x8080808080808080u;
    const std::uint64_t quotes = kOnes * static_cast<unsigned char>('"');
    const std::uint64_t delimiters = kOnes * static_cast<unsigned char>(d);
    const auto zeroBytes = [](std::uint64_t x) { return (x - kOnes) & ~x & kHighs; };
    std::uint64_t words[2];
    std::memcpy(words, code.data(), sizeof words);
    for (std::size_t k = 0; k < 2; ++k) {
        const std::size_t valid =
            std::min<std::size_t>(8, code.size() - std::min(code.size(), 8 * k));
        const std::uint64_t mask =
            valid == 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * valid)) - 1;
        if (((zeroBytes(words[k] ^ quotes) | zeroBytes(words[k] ^ delimiters)) & mask) != 0)
            return true;
    }
    return false;
}

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

class CsvRows {
  public:
    CsvRows(const Options& options, const std::string& source, OutputStream& out,
            CodeWriter& writer)
        : options_(options), source_(source), out_(out), writer_(writer) {}

    std::optional<std::string> Header(const CsvRecord& record, bool byteOrderMark) {
        if (!options_.columnName.empty()) {
            column_ = record.fields.size();
            for (std::size_t i = 0; i < record.fields.size(); ++i) {
                if (record.Value(i, scratch_) == options_.columnName) {
                    column_ = i;
                    break;
                }
            }
            if (column_ == record.fields.size()) {
                return source_ + ":" + std::to_string(record.line) + ": the header row has no " +
                       "column " + Quoted(options_.columnName) + " (--column)";
            }
        }
        if (byteOrderMark)
            out_.Bytes(kByteOrderMark);
        const bool gtin14 = options_.mode == Mode::kItf14 || options_.mode == Mode::kGtin;
        // Through the code's buffer, which NeedsQuotes may read past the name.
        constexpr std::string_view kCodeName = "Code string";
        code_.assign(kCodeName);
        code_.resize(kCodeName.size() + kCodeReadBytes);
        Write(record, gtin14 ? "GTIN-14" : "Digits", {code_.data(), kCodeName.size()});
        return std::nullopt;
    }

    void Row(const CsvRecord& record) {
        if (record.blank) {
            Write(record, {}, {}, '\0', false);
            return;
        }
        const Place start{&source_, record.line, 0};
        if (record.tooLong) {
            Write(record, {}, {});
            writer_.Report(start, "longer than " + std::to_string(kMaxTextBytes) +
                                      " bytes, the longest row taken");
            return;
        }
        if (column_ >= record.fields.size()) {
            Write(record, {}, {});
            writer_.Report(start, std::to_string(record.fields.size()) + " field" +
                                      (record.fields.size() == 1 ? "" : "s") + ", no column " +
                                      std::to_string(column_ + 1));
            return;
        }

        const CsvField& field = record.fields[column_];
        std::size_t skipped = 0;
        std::string_view value = record.Value(column_, scratch_);
        if (options_.trim)
            value = Trimmed(value, skipped);
        if (code_.size() < CodeRoom(value.size()) + kCodeReadBytes)
            code_.resize(CodeRoom(value.size()) + kCodeReadBytes);
        LineResult& result = writer_.Result();
        EncodeLine(value, writer_.Rules(), out_.Charset(), code_.data(), result);
        switch (result.status) {
            case LineStatus::kBlank:
                Write(record, {}, {});
                break;
            case LineStatus::kEncoded:
                // The digits encoded: the GTIN-14, or the text and its check digit.
                if (result.fromGtin) {
                    Write(record, {result.gtin14.data(), result.gtin14.size()}, result.code);
                } else {
                    Write(record, result.text, result.code, result.checkDigit);
                }
                if (writer_.HasImages())
                    writer_.Draw(record.number, start);
                break;
            case LineStatus::kRefused: {
                Write(record, {}, {});
                // Every byte before the refused one is a digit: its place in the row's bytes
                // is that far from the start of the value.
                const std::size_t offset = field.begin + (field.quoted ? 1 : 0) + skipped +
                                           (result.column > 0 ? result.column - 1 : 0);
                Place place{&source_, 0, 0};
                record.Position(offset, place.number, place.column);
                writer_.Report(place, result.reason);
                break;
            }
        }
    }

    void FirstRow(const CsvRecord& record) { width_ = record.fields.size(); }
    void SetColumn(std::size_t column) { column_ = column; }

  private:
    // The row as it came, empty fields for a short one (so that the new columns stay under
    // their names), then the new fields and its line end, in one piece of the output block.
    // Code strings use '"' (pair 01), ',' (11) and ';' (26): such a field is quoted.
    void Write(const CsvRecord& record, std::string_view digits, std::string_view code,
               char checkDigit = '\0', bool newFields = true) {
        const std::size_t have = record.blank ? 0 : record.fields.size();
        const std::size_t pad = have < width_ ? width_ - have : 0;
        const std::size_t room = record.text.size() + pad + 3 + digits.size() + 2 * code.size() + 4;
        char* const begin = out_.LineRoom(room);
        char* at = begin;
        const auto put = [&at](std::string_view bytes) {
            if (!bytes.empty())  // an empty view may hold no pointer at all
                std::memcpy(at, bytes.data(), bytes.size());
            at += bytes.size();
        };
        const char d = options_.delimiter;
        put(record.text);
        if (newFields) {
            for (std::size_t k = 0; k < pad; ++k) *at++ = d;
            *at++ = d;
            put(digits);
            if (checkDigit != '\0')
                *at++ = checkDigit;
            *at++ = d;
            if (!NeedsQuotes(code, d)) {
                put(code);
            } else {
                *at++ = '"';
                for (const char c : code) {
                    *at++ = c;
                    if (c == '"')
                        *at++ = '"';
                }
                *at++ = '"';
            }
        }
        if (record.crlf)
            *at++ = '\r';
        *at++ = '\n';
        out_.Wrote(static_cast<std::size_t>(at - begin));
    }

    const Options& options_;
    const std::string& source_;
    OutputStream& out_;
    CodeWriter& writer_;
    std::size_t column_ = 0;
    std::size_t width_ = 0;  // fields in the first row
    std::string scratch_;
    std::string code_;
};

}  // namespace

[[gnu::flatten]] std::optional<std::string> EncodeCsvRows(const Options& options, LineReader& lines,
                                                          const std::string& source,
                                                          OutputStream& out, CodeWriter& writer) {
    CsvReader reader(lines, options.delimiter, kMaxTextBytes);
    CsvRows rows(options, source, out, writer);
    rows.SetColumn(options.columnNumber > 0 ? options.columnNumber - 1 : 0);
    CsvRecord record;
    bool first = true;
    while (!writer.Stopped() && reader.Next(record)) {
        if (first) {
            first = false;
            rows.FirstRow(record);
            if (options.header) {
                if (auto error = rows.Header(record, lines.HadByteOrderMark()))
                    return error;
                continue;
            }
            if (lines.HadByteOrderMark())
                out.Bytes(kByteOrderMark);
        }
        rows.Row(record);
    }
    return std::nullopt;
}

}  // namespace itfcode
