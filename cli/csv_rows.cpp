#include "csv_rows.h"

#include <vector>

namespace itfcode {
namespace {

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
        out_.Bytes(record.text);
        Pad(record);
        out_.Bytes(std::string_view(&options_.delimiter, 1));
        const bool gtin14 = options_.mode == Mode::kItf14 || options_.mode == Mode::kGtin;
        out_.Bytes(gtin14 ? "GTIN-14" : "Digits");
        out_.Bytes(std::string_view(&options_.delimiter, 1));
        out_.Bytes("Code string");
        EndRow(record);
        return std::nullopt;
    }

    void Row(const CsvRecord& record) {
        if (record.blank) {
            EndRow(record);
            return;
        }
        const Place start{&source_, record.line, 0};
        if (record.tooLong) {
            out_.Bytes(std::string(width_ + 1, options_.delimiter));
            EndRow(record);
            writer_.Report(start, "longer than " + std::to_string(kMaxTextBytes) +
                                      " bytes, the longest row taken");
            return;
        }
        out_.Bytes(record.text);
        Pad(record);
        if (column_ >= record.fields.size()) {
            NewFields({}, {});
            EndRow(record);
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
        code_.resize(CodeRoom(value.size()));
        LineResult& result = writer_.Result();
        EncodeLine(value, writer_.Rules(), out_.Charset(), code_.data(), result);
        switch (result.status) {
            case LineStatus::kBlank:
                NewFields({}, {});
                EndRow(record);
                break;
            case LineStatus::kEncoded:
                NewFields(result.Digits(), result.code);
                EndRow(record);
                writer_.Draw(record.number, start);
                break;
            case LineStatus::kRefused: {
                NewFields({}, {});
                EndRow(record);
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
    // Short rows get empty fields, so that the new columns stay under their names.
    void Pad(const CsvRecord& record) {
        const std::size_t have = record.blank ? 0 : record.fields.size();
        if (have < width_)
            out_.Bytes(std::string(width_ - have, options_.delimiter));
    }

    void NewFields(std::string_view digits, std::string_view code) {
        const char d = options_.delimiter;
        out_.Bytes(std::string_view(&d, 1));
        out_.Bytes(digits);
        out_.Bytes(std::string_view(&d, 1));
        // Code strings use '"' (pair 01), ',' (11) and ';' (26): such a field is quoted.
        if (code.find_first_of(std::string{'"', d}) == std::string_view::npos) {
            out_.Bytes(code);
            return;
        }
        std::string quoted = "\"";
        for (const char c : code) {
            quoted += c;
            if (c == '"')
                quoted += '"';
        }
        quoted += '"';
        out_.Bytes(quoted);
    }

    void EndRow(const CsvRecord& record) { out_.Bytes(record.crlf ? "\r\n" : "\n"); }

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

std::optional<std::string> EncodeCsvRows(const Options& options, LineReader& lines,
                                         const std::string& source, OutputStream& out,
                                         CodeWriter& writer) {
    CsvReader reader(lines, options.delimiter, kMaxTextBytes);
    CsvRows rows(options, source, out, writer);
    rows.SetColumn(options.columnNumber > 0 ? options.columnNumber - 1 : 0);
    CsvRecord record;
    bool first = true;
    while (reader.Next(record)) {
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
