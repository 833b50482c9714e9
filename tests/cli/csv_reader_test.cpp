// The CSV reader against RFC 4180's edge cases, at every read-buffer size from one byte up, so
// that quotes, doubled quotes, delimiters and line ends all fall across the buffer's end.
#include "csv_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Reads CSV text held in strings through the line reader and the CSV reader and compares each
// record with what a table expects. Two helpers, one for values and one for positions, feed the
// string through a callback and copy each record into a plain struct, because the same record
// object is filled again on the next call. The table tests repeat every input with buffers of 1 to
// 12 bytes. The structs' equality and print functions let a failed comparison show both sides.
struct Row {
    std::vector<std::string> fields;  // values; none for a blank line
    std::string text;                 // the bytes, without the last line end
    std::size_t line;
    // True only when the record's own end was CR LF; a last record without a line end gives false.
    bool crlf;
    bool operator==(const Row&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Row.
void PrintTo(const Row& r, std::ostream* os) {
    *os << "line " << r.line << (r.crlf ? " CRLF" : "") << " text [" << r.text << "] fields";
    for (const auto& f : r.fields) *os << " [" << f << "]";
}

std::vector<Row> ReadAll(const std::string& input, char delimiter, std::size_t bufferBytes) {
    std::size_t offset = 0;
    itfcode::LineReader lines(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            // Once the whole string is handed out this is 0, which the line reader takes as the
            // end of input.
            const std::size_t n = std::min(size, input.size() - offset);
            std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        1000, bufferBytes);
    itfcode::CsvReader reader(lines, delimiter, 1000);
    std::vector<Row> rows;
    itfcode::CsvRecord record;
    std::string scratch;
    while (reader.Next(record)) {
        // Record numbers start at 1 and go up by one for each record, blank lines included, so the
        // number is one more than the rows stored so far.
        EXPECT_EQ(record.number, rows.size() + 1);
        Row row{{}, std::string(record.text), record.line, record.crlf};
        // Every call gets the same scratch string, so each value is copied into the row before the
        // next call can overwrite it.
        for (std::size_t i = 0; i < record.fields.size(); ++i)
            row.fields.emplace_back(record.Value(i, scratch));
        rows.push_back(row);
    }
    return rows;
}

struct Case {
    const char* name;
    char delimiter;
    std::string input;
    std::vector<Row> rows;
};

TEST(CsvReader, Rfc4180EdgeCasesAtEveryBufferSize) {
    const std::vector<Case> cases = {
        {"empty input", ',', "", {}},
        {"plain fields, LF",
         ',',
         "a,b,c\n1,2,3\n",
         {{{"a", "b", "c"}, "a,b,c", 1, false}, {{"1", "2", "3"}, "1,2,3", 2, false}}},
        {"CR LF and an unended last record",
         ',',
         "a,b\r\nc,d",
         {{{"a", "b"}, "a,b", 1, true}, {{"c", "d"}, "c,d", 2, false}}},
        {"empty fields everywhere",
         ',',
         ",\n,,x,\n",
         {{{"", ""}, ",", 1, false}, {{"", "", "x", ""}, ",,x,", 2, false}}},
        {"a blank line has no field",
         ',',
         "a\n\nb\n",
         {{{"a"}, "a", 1, false}, {{}, "", 2, false}, {{"b"}, "b", 3, false}}},
        {"quoted fields with the delimiter and doubled quotes",
         ',',
         "\"a,b\",\"say \"\"hi\"\"\",\"\"\n",
         {{{"a,b", "say \"hi\"", ""}, "\"a,b\",\"say \"\"hi\"\"\",\"\"", 1, false}}},
        {"a quoted field over several lines keeps its line ends",
         ',',
         "1,\"two\r\nlines\nthree\",x\r\n2\n",
         {{{"1", "two\r\nlines\nthree", "x"}, "1,\"two\r\nlines\nthree\",x", 1, true},
          {{"2"}, "2", 4, false}}},
        {"a quoted blank line", ',', "\"\n\"\n", {{{"\n"}, "\"\n\"", 1, false}}},
        {"semicolon: the comma is text",
         ';',
         "a,b;\"c;d\"\n",
         {{{"a,b", "c;d"}, "a,b;\"c;d\"", 1, false}}},
        {"tab", '\t', "a\tb\t\n", {{{"a", "b", ""}, "a\tb\t", 1, false}}},
        {"a byte-order mark before the first record",
         ',',
         "\xEF\xBB\xBFid,x\n",
         {{{"id", "x"}, "id,x", 1, false}}},
        {"spaces are part of fields",
         ',',
         " a , \"b\" \n",
         {{{" a ", " \"b\" "}, " a , \"b\" ", 1, false}}},
        // Beyond the RFC, read as Python's csv module reads it.
        {"a quote inside an unquoted field is text",
         ',',
         "a\"b,c\n",
         {{{"a\"b", "c"}, "a\"b,c", 1, false}}},
        {"text after a closing quote is kept",
         ',',
         "\"a\"b\"c,d\n",
         {{{"ab\"c", "d"}, "\"a\"b\"c,d", 1, false}}},
        {"a quote never closed runs to the end",
         ',',
         "x,\"a\nb\n",
         {{{"x", "a\nb"}, "x,\"a\nb", 1, false}}},
        {"a lone CR is text", ',', "a\rb,c\n", {{{"a\rb", "c"}, "a\rb,c", 1, false}}},
    };
    for (const Case& c : cases) {
        for (std::size_t buffer = 1; buffer <= 12; ++buffer) {
            EXPECT_EQ(ReadAll(c.input, c.delimiter, buffer), c.rows)
                << c.name << ", buffer " << buffer;
        }
    }
}

TEST(CsvReader, ARecordOverTheLimitIsDroppedAndTheNextOneRead) {
    // Limit 1000: a quoted field of 1500 bytes over many lines, then a short record.
    std::string input = "\"";
    // 150 pieces of 10 bytes make 1500, over the limit of 1000 that ReadAll sets, though no single
    // line comes near it.
    for (int i = 0; i < 150; ++i) input += "123456789\n";
    input += "\",x\nlast,1\n";
    const std::vector<Row> rows = ReadAll(input, ',', 64);
    // A dropped record still comes out, as a row without fields, so two rows are expected and not
    // one. The assertion stops the test before rows that do not exist are indexed.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_TRUE(rows[0].fields.empty());
    EXPECT_EQ(rows[1], (Row{{"last", "1"}, "last,1", 152, false}));
}

// Where a record over several lines began, ended and had its last open quote, and whether that
// quote was ever closed: what the messages about a quote that swallows the file are made of.
struct Span {
    // Lines and columns count from 1, and the quote's pair is 0, 0 for a record that ends on the
    // line it began. The column counts characters, not bytes: after two accented letters and a
    // comma the quote is at column 4, though it is the sixth byte.
    std::size_t line, lastLine, quoteLine, quoteColumn;
    // The two flags are independent: a record over the limit may have its quote closed or still
    // open at the end of input.
    bool unclosed, tooLong;
    bool operator==(const Span&) const = default;
};

void PrintTo(const Span& s, std::ostream* os) {
    *os << "lines " << s.line << "-" << s.lastLine << " quote " << s.quoteLine << ":"
        << s.quoteColumn << (s.unclosed ? " unclosed" : "") << (s.tooLong ? " too long" : "");
}

// Like ReadAll, but keeps positions in place of values. A caller that passes found also gets the
// delimiter the reader used.
std::vector<Span> Spans(const std::string& input, std::size_t bufferBytes, char delimiter = ',',
                        char* found = nullptr) {
    std::size_t offset = 0;
    itfcode::LineReader lines(
        [&](char* buffer, std::size_t size) -> std::ptrdiff_t {
            const std::size_t n = std::min(size, input.size() - offset);
            std::memcpy(buffer, input.data() + offset, n);
            offset += n;
            return static_cast<std::ptrdiff_t>(n);
        },
        1000, bufferBytes);
    // The record limit of 40 is far below the line limit of 1000, so a record can be too long
    // while its lines are not: in the closed case two lines of 33 bytes and the line end between
    // them make 67.
    itfcode::CsvReader reader(lines, delimiter, 40);
    std::vector<Span> spans;
    itfcode::CsvRecord record;
    while (reader.Next(record)) {
        spans.push_back({record.line, record.lastLine, record.quoteLine, record.quoteColumn,
                         record.unclosed, record.tooLong});
    }
    // Asked after the loop, when the reader has been through its first line and has settled on a
    // delimiter.
    if (found != nullptr)
        *found = reader.Delimiter();
    return spans;
}

TEST(CsvReader, SaysWhereTheQuoteThatRanOverLinesOpenedAndIfItClosed) {
    const struct {
        const char* name;
        std::string input;
        std::vector<Span> spans;
    } cases[] = {
        {"one line each: no quote to name",
         "a,\"b\"\nc\n",
         {{1, 1, 0, 0, false, false}, {2, 2, 0, 0, false, false}}},
        {"closed on the next line",
         "x,\"a\nb\",c\nd\n",
         {{1, 2, 1, 3, false, false}, {3, 3, 0, 0, false, false}}},
        {"never closed: to the end",
         "h\n\u00e9\u00e9,\"a\nb\nc\n",
         {{1, 1, 0, 0, false, false}, {2, 4, 2, 4, true, false}}},
        {"closed, and another opened on that line",
         "\"a\nb\",\"c\nd\n",
         {{1, 3, 2, 4, true, false}}},
        // Limit 40: the record is dropped, the quote still followed to its end.
        {"over the limit, closed",
         "x,\"" + std::string(30, 'a') + "\n" + std::string(30, 'b') + "\",y\nz\n",
         {{1, 2, 1, 3, false, true}, {3, 3, 0, 0, false, false}}},
        {"over the limit, never closed",
         "x,\"" + std::string(30, 'a') + "\n" + std::string(30, 'b') + "\n1,2\n",
         {{1, 3, 1, 3, true, true}}},
    };
    for (const auto& c : cases) {
        for (std::size_t buffer = 1; buffer <= 12; ++buffer)
            EXPECT_EQ(Spans(c.input, buffer), c.spans) << c.name << ", buffer " << buffer;
    }
}

TEST(CsvReader, FindsTheDelimiterFromTheFirstLine) {
    // Counts decide: two semicolons beat the one comma in "Prix 1,5". With one of each, the comma
    // goes before the semicolon and the semicolon before the tab.
    const struct {
        std::string first;
        char delimiter;
    } cases[] = {
        {"Name,GTIN", ','},
        {"Article;GTIN-13 (UC);GTIN-14 (carton)", ';'},
        {"Article\tGTIN", '\t'},
        {"\"Box, large\";\"a,b\";GTIN", ';'},  // quoted commas do not count
        {"Nom;Prix 1,5;GTIN", ';'},            // the most, not the first
        {"4006381333931", ','},                // none: the comma
        {"a,b;c", ','},                        // a tie: the comma first
        {"a;b\tc", ';'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(itfcode::DetectDelimiter(c.first), c.delimiter) << c.first;
        // The reader finds it on its first line.
        char found = 0;
        // A zero byte as delimiter asks the reader to find one. With a buffer of 3 bytes each of
        // these first lines takes several reads, so the choice cannot rest on the first block
        // alone.
        Spans(c.first + "\n1\n", 3, '\0', &found);
        EXPECT_EQ(found, c.delimiter) << c.first;
    }
    char given = 0;
    // Detection would choose the semicolon here, so a comma coming back shows that it was not
    // applied.
    Spans("a;b;c\n", 3, ',', &given);
    EXPECT_EQ(given, ',') << "a delimiter given is kept";
}

TEST(CsvRecord, PositionCountsLinesAndCharacters) {
    itfcode::CsvRecord record;
    record.line = 7;
    // By bytes the accented letters take 0-1 and 3-4, the comma 5, the quote 6, CR and LF 8 and 9,
    // and b 10. Four characters stand before the quote, hence column 5.
    record.text = "\xC3\xA9t\xC3\xA9,\"a\r\nb\"x";
    std::size_t line = 0;
    std::size_t column = 0;
    record.Position(6, line, column);  // the quote, after "été,"
    EXPECT_EQ(line, 7u);
    EXPECT_EQ(column, 5u);
    // CR LF counts as one line end: the line goes from 7 to 8 and the column starts again at 1.
    record.Position(10, line, column);  // 'b', after CR LF
    EXPECT_EQ(line, 8u);
    EXPECT_EQ(column, 1u);
}

}  // namespace
