// --csv: each row of a CSV file written again as it came, with two new columns, the digits
// encoded (the GTIN-14 with --itf14) and the code string; a header row gets their names.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "code_writer.h"
#include "csv_reader.h"
#include "line_reader.h"
#include "options.h"
#include "output_stream.h"

namespace itfcode {

// Reads every row and writes it out. Returns the error that stops the run (the header has no
// column of that name), having written nothing. Unless --encoding says, the rows are written in
// the encoding `found` gives, which is asked once the first row is read.
std::optional<std::string> EncodeCsvRows(const Options& options, LineReader& lines,
                                         const std::string& source, OutputStream& out,
                                         CodeWriter& writer,
                                         const std::function<Encoding()>& found);

}  // namespace itfcode
