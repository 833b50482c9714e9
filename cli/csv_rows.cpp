#include "csv_rows.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "character_name.h"
#include "cp1252.h"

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
        for (std::size_t k = 0; k < options_.labelText.size(); ++k) {
            const std::string& name = options_.labelText[k].name;
            if (name.empty())
                continue;
            std::size_t i = 0;
            while (i < record.fields.size() && record.Value(i, scratch_) != name) ++i;
            if (i == record.fields.size()) {
                return source_ + ":" + std::to_string(record.line) +
                       ": the header row has no column " + Quoted(name) + " (--label-text)";
            }
            textColumns_[k] = i;
        }
        if (!options_.columnName.empty()) {
            column_ = record.fields.size();
            for (std::size_t i = 0; i < record.fields.size(); ++i) {
                if (record.Value(i, scratch_) == options_.columnName) {
                    column_ = i;
                    break;
                }
            }
            if (column_ == record.fields.size()) {
                std::string error = source_ + ":" + std::to_string(record.line) +
                                    ": the header row has no column " +
                                    Quoted(options_.columnName) + " (--column)";
                // Split with another delimiter, the name may be there.
                for (const auto& [other, name] :
                     {std::pair{',', "comma"}, {';', "semicolon"}, {'\t', "tab"}}) {
                    if (other != delimiter_ && record.text.find(other) != std::string_view::npos) {
                        return error + ", but it holds " +
                               (other == '\t' ? std::string("a tab")
                                              : Quoted({&other, 1}) + " (" + name + ")") +
                               ": if that separates its fields, give --delimiter " + name;
                    }
                }
                return error;
            }
        }
        Mark(byteOrderMark);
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
        if (record.tooLong || record.unclosed) {
            Write(record, {}, {});
            RefuseLongRecord(record);
            return;
        }
        if (record.fields.size() > width_) {
            // The new fields would come after the extra ones, under other names.
            Write(record, {}, {});
            writer_.Report(start, std::to_string(record.fields.size()) + " fields, more than the " +
                                      (options_.header ? "header's " : "first row's ") +
                                      std::to_string(width_) +
                                      ": the new columns would not be under their names (a " +
                                      "delimiter in a field that is not quoted?)");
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
        // In UTF-8, as the row is: one that is written in another encoding is converted whole.
        EncodeLine(value, writer_.Rules(), CharsetOf(Encoding::kUtf8), code_.data(), result);
        switch (result.status) {
            case LineStatus::kBlank:
                Write(record, {}, {});
                break;
            case LineStatus::kEncoded:
                if (!textColumns_.empty() && !TakeLabelText(record))
                    break;
                // The digits encoded: the GTIN-14, or the text and its check digit.
                if (result.fromGtin) {
                    Write(record, {result.gtin14.data(), result.gtin14.size()}, result.code);
                } else {
                    Write(record, result.text, result.code, result.checkDigit);
                    if (writer_.NotesGtin13() && LooksLikeGtin13(result.text))
                        writer_.LikelyGtin13(start, result.text);
                }
                if (writer_.HasImages())
                    writer_.Draw(record.number, start);
                if (!textColumns_.empty())
                    NoteCutLines(record);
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

    // Whether rows may be taken straight from the lines (QuickRows): written as they come (in
    // UTF-8, the texts as they are, no image) and in a mode whose table of widths takes some.
    bool QuickRowsTaken() const {
        const itf::WidthRules& rules = writer_.WidthRules();
        return !convert_ && !options_.trim && !writer_.HasImages() && textColumns_.empty() &&
               std::any_of(rules.begin(), rules.end(),
                           [](itf::WidthRule rule) { return rule != itf::WidthRule::kStop; });
    }

    // The usual rows, straight from the lines' buffer: a row on one line whose field holds digits
    // that the mode's table of widths takes, every quoted field closed on the line with no
    // doubled quote and nothing after its closing quote, and no more fields than the first row.
    // Written as Row() writes them; the first other row is left to the CSV reader, and Row().
    void QuickRows(LineReader& lines, CsvReader& reader) {
        const std::string_view buffered = lines.Buffered();
        const char* const base = buffered.data();
        const itf::CodeCharset& charset = CharsetOf(Encoding::kUtf8);
        const bool gtin14 = options_.mode == Mode::kGtin;
        const char d = delimiter_;
        std::size_t at = 0;
        std::size_t rows = 0;
        while (at < buffered.size()) {
            const auto* lf =
                static_cast<const char*>(std::memchr(base + at, '\n', buffered.size() - at));
            if (lf == nullptr)
                break;
            std::string_view text(base + at, static_cast<std::size_t>(lf - (base + at)));
            const bool crlf = !text.empty() && text.back() == '\r';
            if (crlf)
                text.remove_suffix(1);
            std::string_view value;
            const std::size_t fields = QuickFields(text, d, column_, value);
            if (fields == 0 || fields > width_ || column_ >= fields ||
                value.size() > itf::kMaxRunWidth)
                break;
            if (code_.size() < CodeRoom(value.size()) + kCodeReadBytes)
                code_.resize(CodeRoom(value.size()) + kCodeReadBytes);
            char checkDigit = '\0';
            const std::size_t length =
                itf::EncodeByWidth(value, writer_.WidthRules(), charset, code_.data(), &checkDigit);
            if (length == 0)
                break;
            const std::size_t line = lines.LinesHandedOut() + rows + 1;
            const std::string_view code(code_.data(), length);
            if (gtin14) {
                // Zeros in front of a shorter GTIN, as its GTIN-14.
                char digits[kGtin14Digits];
                std::memset(digits, '0', kGtin14Digits);
                std::memcpy(digits + kGtin14Digits - value.size(), value.data(), value.size());
                WriteRow(text, fields, crlf, line, {digits, kGtin14Digits}, code, '\0', true);
            } else {
                WriteRow(text, fields, crlf, line, value, code, checkDigit, true);
                if (writer_.NotesGtin13() && LooksLikeGtin13(value))
                    writer_.LikelyGtin13({&source_, line, 0}, value);
            }
            at = static_cast<std::size_t>(lf + 1 - base);
            ++rows;
        }
        lines.Skip(at, rows);
        reader.Skip(rows);
    }

    void FirstRow(const CsvRecord& record) { width_ = record.fields.size(); }

    // The byte-order mark at the start: UTF-16 always has one (Excel and Notepad need it, and so
    // does itfcode to read the file again), cp1252 none, UTF-8 when the input had one.
    void Mark(bool inputHadOne) {
        const Encoding encoding = out_.Written();
        if (encoding == Encoding::kUtf16Le) {
            out_.Bytes("\xFF\xFE");
        } else if (encoding == Encoding::kUtf8 && inputHadOne) {
            out_.Bytes(kByteOrderMark);
        }
    }

    // Once the output's encoding is set: rows not in UTF-8 are converted.
    void SetConversion() { convert_ = out_.Written() != Encoding::kUtf8; }

    // Says once which characters cp1252 could not write.
    void NoteUnwritable() {
        if (unwritable_ == 0)
            return;
        writer_.Note(firstUnwritable_ +
                     (unwritable_ > 1 ? " and " + std::to_string(unwritable_ - 1) +
                                            " more character" + (unwritable_ > 2 ? "s" : "")
                                      : std::string()) +
                     " cannot be written in cp1252: written as '?' (--encoding utf-8 writes every "
                     "character)");
    }
    void SetColumn(std::size_t column) { column_ = column; }
    // The columns of the labels' text lines by number (by name, found in Header()).
    void SetTextColumns() {
        for (const Options::TextColumn& c : options_.labelText)
            textColumns_.push_back(c.number > 0 ? c.number - 1 : 0);
    }
    void SetDelimiter(char delimiter) { delimiter_ = delimiter; }

  private:
    // The row's text lines for its label, checked: false, the row written with empty new fields
    // and the character refused reported where it stands, when the labels' font cannot print one.
    bool TakeLabelText(const CsvRecord& record) {
        LabelTextRow& row = *writer_.LabelText();
        row.lines.resize(textColumns_.size());
        for (std::size_t k = 0; k < textColumns_.size(); ++k) {
            const std::size_t column = textColumns_[k];
            // A short row's missing field is an empty line, as it is written.
            row.lines[k] = column < record.fields.size()
                               ? std::string(record.Value(column, scratch_))
                               : std::string();
            const auto problem = itf::CheckTextLine(row.lines[k]);
            if (!problem)
                continue;
            const CsvField& field = record.fields[column];
            // In a field with doubled quotes the value's bytes are not the row's: its start then.
            const std::size_t offset =
                field.begin + (field.escaped ? 0 : (field.quoted ? 1 : 0) + problem->offset);
            Place place{&source_, 0, 0};
            record.Position(offset, place.number, place.column);
            Write(record, {}, {});
            writer_.Report(place, "text line " + std::to_string(k + 1) + " (--label-text " +
                                      ColumnName(k) + "): " + problem->reason);
            return false;
        }
        return true;
    }

    std::string ColumnName(std::size_t k) const {
        const Options::TextColumn& c = options_.labelText[k];
        return c.name.empty() ? std::to_string(c.number) : Quoted(c.name);
    }

    // The lines the label sheet cut to fit, said on standard error (the row is labelled).
    void NoteCutLines(const CsvRecord& record) {
        for (const auto& cut : writer_.LabelText()->cut) {
            writer_.Note(source_ + ":" + std::to_string(record.line) + ": text line " +
                         std::to_string(cut.line) + " cut to fit the label: \"" + cut.printed +
                         "\"");
        }
        writer_.LabelText()->cut.clear();
    }

    // A record over the length limit, or one whose quote is never closed: says where the quote
    // that ran over line ends opened, and how many lines the record took.
    [[gnu::noinline]] void RefuseLongRecord(const CsvRecord& record) {
        const std::size_t lines = record.lastLine - record.line + 1;
        const std::string took = std::to_string(lines) + " line" + (lines == 1 ? "" : "s");
        const std::string limit = "longer than " + std::to_string(kMaxTextBytes) + " bytes";
        if (record.quoteLine == 0) {
            writer_.Report({&source_, record.line, 0}, limit + ", the longest row taken");
            return;
        }
        const Place quote{&source_, record.quoteLine, record.quoteColumn};
        if (record.unclosed) {
            writer_.Report(quote, "this quote is never closed: the row took the " + took +
                                      " to the end of the input" +
                                      (record.tooLong ? ", " + limit : std::string()) + "");
            return;
        }
        writer_.Report(quote, "the row whose quoted field opens here took " + took + " and is " +
                                  limit + ", the longest row taken");
    }

    // The row as it came, empty fields for a short one (so that the new columns stay under
    // their names), then the new fields and its line end, in one piece of the output block.
    // Code strings use '"' (pair 01), ',' (11) and ';' (26): such a field is quoted.
    void Write(const CsvRecord& record, std::string_view digits, std::string_view code,
               char checkDigit = '\0', bool newFields = true) {
        // A row dropped for its length is written as one empty field.
        WriteRow(record.text, record.blank ? 0 : std::max<std::size_t>(1, record.fields.size()),
                 record.crlf, record.line, digits, code, checkDigit, newFields);
    }
    // The row `text` of `have` fields, as Write.
    void WriteRow(std::string_view text, std::size_t have, bool crlf, std::size_t line,
                  std::string_view digits, std::string_view code, char checkDigit, bool newFields) {
        const std::size_t pad = have < width_ ? width_ - have : 0;
        const std::size_t room = text.size() + pad + 3 + digits.size() + 2 * code.size() + 4;
        if (convert_ && row_.size() < room)
            row_.resize(room);
        char* const begin = convert_ ? row_.data() : out_.LineRoom(room);
        char* at = begin;
        const auto put = [&at](std::string_view bytes) {
            if (!bytes.empty())  // an empty view may hold no pointer at all
                std::memcpy(at, bytes.data(), bytes.size());
            at += bytes.size();
        };
        const char d = delimiter_;
        put(text);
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
        if (crlf)
            *at++ = '\r';
        *at++ = '\n';
        if (convert_) {
            Convert({begin, static_cast<std::size_t>(at - begin)}, line);
            return;
        }
        out_.Wrote(static_cast<std::size_t>(at - begin));
    }

    // Writes a row of UTF-8 in the output's encoding. A byte that is no UTF-8 (the input was
    // read as UTF-8 and held one) stays itself in cp1252, and is U+FFFD in UTF-16.
    [[gnu::noinline]] void Convert(std::string_view utf8, std::size_t line) {
        const bool utf16 = out_.Written() == Encoding::kUtf16Le;
        char* const begin = out_.LineRoom(2 * utf8.size());
        char* at = begin;
        for (std::size_t k = 0; k < utf8.size();) {
            const Utf8Char c = DecodeUtf8(utf8, k);
            const char32_t character = c.length == 0 ? 0xFFFD : c.c;
            const std::size_t length = c.length == 0 ? 1 : c.length;
            if (utf16) {
                const auto unit = [&at](char32_t u) {
                    *at++ = static_cast<char>(u & 0xFF);
                    *at++ = static_cast<char>(u >> 8);
                };
                if (character >= 0x10000) {
                    unit(0xD800 + ((character - 0x10000) >> 10));
                    unit(0xDC00 + ((character - 0x10000) & 0x3FF));
                } else {
                    unit(character);
                }
            } else if (c.length == 0) {
                *at++ = utf8[k];
            } else if (const int byte = UnicodeToCp1252(character); byte >= 0) {
                *at++ = static_cast<char>(byte);
            } else {
                if (unwritable_++ == 0) {
                    firstUnwritable_ =
                        source_ + ":" + std::to_string(line) + ": " + DescribeCharacter(utf8, k);
                }
                *at++ = '?';
            }
            k += length;
        }
        out_.Wrote(static_cast<std::size_t>(at - begin));
    }

    const Options& options_;
    const std::string& source_;
    OutputStream& out_;
    CodeWriter& writer_;
    std::size_t column_ = 0;
    std::vector<std::size_t> textColumns_;  // of --label-text, from 0
    std::size_t width_ = 0;                 // fields in the first row
    char delimiter_ = ',';
    std::string scratch_;
    std::string code_;
    bool convert_ = false;
    std::string row_;  // a row to convert
    std::size_t unwritable_ = 0;
    std::string firstUnwritable_;
};

}  // namespace

[[gnu::flatten]] std::optional<std::string> EncodeCsvRows(const Options& options, LineReader& lines,
                                                          const std::string& source,
                                                          OutputStream& out, CodeWriter& writer,
                                                          const std::function<Encoding()>& found) {
    CsvReader reader(lines, options.delimiter, kMaxTextBytes);
    CsvRows rows(options, source, out, writer);
    rows.SetColumn(options.columnNumber > 0 ? options.columnNumber - 1 : 0);
    if (writer.LabelText() != nullptr)
        rows.SetTextColumns();
    CsvRecord record;
    bool first = true;
    bool quick = false;
    while (!writer.Stopped() && reader.Next(record)) {
        if (first) {
            first = false;
            // The first block is read: the input's encoding is known if it is not ASCII there.
            if (!options.encodingGiven)
                out.SetEncoding(found());
            rows.SetConversion();
            rows.SetDelimiter(reader.Delimiter());
            rows.FirstRow(record);
            quick = rows.QuickRowsTaken();
            if (options.header) {
                if (auto error = rows.Header(record, lines.HadByteOrderMark()))
                    return error;
                if (quick)
                    rows.QuickRows(lines, reader);
                continue;
            }
            rows.Mark(lines.HadByteOrderMark());
        }
        rows.Row(record);
        if (quick)
            rows.QuickRows(lines, reader);
    }
    rows.NoteUnwritable();
    return std::nullopt;
}

}  // namespace itfcode
