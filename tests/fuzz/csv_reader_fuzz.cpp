// Coverage-guided fuzzing of itfcode's CSV reader. The first bytes choose the read buffer's
// size, the delimiter and the record length limit (small, so that records cross the buffer and
// pass the limit all the time); the rest is the input. Every record must be the very bytes of
// the input at its place, its fields must tile it between delimiters, and no record kept may be
// longer than the limit, so that memory stays bounded whatever the quotes do.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "csv_reader.h"
#include "line_reader.h"

namespace {

[[noreturn]] void Fail(const char* what, std::size_t record) {
    std::fprintf(stderr, "csv_reader_fuzz: %s (record %zu)\n", what, record);
    std::abort();
}

void CheckFields(const itfcode::CsvRecord& record, char delimiter) {
    const std::string_view text = record.text;
    if (record.blank != (text.empty() && record.fields.empty()))
        Fail("blank is not an empty record", record.number);
    std::size_t next = 0;
    std::string scratch;
    for (std::size_t i = 0; i < record.fields.size(); ++i) {
        const itfcode::CsvField& f = record.fields[i];
        if (f.begin != next || f.begin + f.size > text.size())
            Fail("fields do not tile the record", record.number);
        const std::string_view raw = text.substr(f.begin, f.size);
        const bool last = i + 1 == record.fields.size();
        if (last ? f.begin + f.size != text.size() : text[f.begin + f.size] != delimiter)
            Fail("a field does not end at a delimiter", record.number);
        if (f.quoted != (!raw.empty() && raw[0] == '"'))
            Fail("quoted is not a leading quote", record.number);
        if (!f.quoted && raw.find(delimiter) != std::string_view::npos)
            Fail("an unquoted field holds the delimiter", record.number);
        const std::string_view value = record.Value(i, scratch);
        if (!f.quoted && value != raw)
            Fail("an unquoted field's value is not its bytes", record.number);
        if (f.quoted && !f.escaped &&
            (raw.size() < 2 || raw.back() != '"' || value != raw.substr(1, raw.size() - 2))) {
            Fail("a plain quoted field's value is not between its quotes", record.number);
        }
        if (value.size() > raw.size())
            Fail("a value longer than its field", record.number);
        std::size_t line = 0;
        std::size_t column = 0;
        record.Position(f.begin, line, column);
        if (line < record.line || column == 0)
            Fail("a field placed before its record", record.number);
        next = f.begin + f.size + 1;
    }
    // A record of one line is split alike by the rows' fast path, which gives up only where a
    // quoted field is escaped (a doubled quote, text after its closing quote) or left open.
    if (record.line == record.lastLine && !record.unclosed && !record.blank) {
        bool escaped = false;
        for (const itfcode::CsvField& f : record.fields) escaped = escaped || f.escaped;
        for (std::size_t column = 0; column <= record.fields.size(); ++column) {
            std::string_view value;
            const std::size_t fields = itfcode::QuickFields(text, delimiter, column, value);
            if (fields != (escaped ? 0 : record.fields.size()))
                Fail("the rows' fast path splits a line otherwise", record.number);
            if (fields != 0 && column < fields && value != record.Value(column, scratch))
                Fail("the rows' fast path gives another value", record.number);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3)
        return 0;
    const std::size_t bufferBytes = 1 + data[0] % 32;
    const char delimiter = ",;\t"[data[1] % 3];
    const std::size_t maxRecord = 1 + data[2] % 64;
    const std::string_view input(reinterpret_cast<const char*>(data + 3), size - 3);

    std::size_t offset = 0;
    itfcode::LineReader lines(
        [&](char* buffer, std::size_t room) -> std::ptrdiff_t {
            std::size_t n = std::min(room, input.size() - offset);
            if (n > 0)
                n = std::min<std::size_t>(n, 1 + static_cast<unsigned char>(input[offset]) % 7);
            std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        maxRecord, bufferBytes);
    itfcode::CsvReader reader(lines, delimiter, maxRecord);

    // Where the next record must begin in the input, as long as no record was dropped.
    std::size_t at = input.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    bool following = true;
    itfcode::CsvRecord record;
    std::size_t count = 0;
    while (reader.Next(record)) {
        if (record.number != ++count)
            Fail("records out of number", record.number);
        if (record.tooLong) {
            if (!record.fields.empty() || !record.text.empty())
                Fail("a record over the limit kept", record.number);
            following = false;
            continue;
        }
        if (record.text.size() > maxRecord)
            Fail("a record longer than the limit", record.number);
        CheckFields(record, delimiter);
        if (!following)
            continue;
        if (input.substr(at, record.text.size()) != record.text)
            Fail("a record is not the input's bytes", record.number);
        at += record.text.size();
        const std::string_view end = record.crlf ? "\r\n" : "\n";
        if (input.substr(at, end.size()) == end) {
            at += end.size();
        } else if (at + (record.crlf ? 1 : 0) != input.size()) {
            Fail("a record ends without its line end", record.number);
        } else {
            at = input.size();
        }
    }
    if (following && at != input.size())
        Fail("input left unread", count);
    return 0;
}
