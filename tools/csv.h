// Tables as spreadsheets write them for the export and import commands:
// UTF-8 with or without a byte-order mark, fields in double quotes holding
// separators, doubled quotes and line breaks, ',' or ';' as the separator
// (spreadsheets in locales with a decimal comma write ';').
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace skarvel::tool {

struct CsvRow {
    int line = 0;  // where the row starts, 1-based as an editor counts
    std::vector<std::string> fields;
};

struct CsvError {
    int line = 0;
    std::string message;
};

// The rows of a table; the separator is the one the first line uses outside
// quotes (';' when it holds more of them than of ','). Blank lines are left
// out. Throws CsvError for a quote left open or text after a closing quote,
// a text that is not UTF-8, or more than `most_rows` rows.
std::vector<CsvRow> parse_csv(std::string_view bytes, std::size_t most_rows);

// One row as written: fields quoted where they must be, CRLF at the end.
std::string csv_line(const std::vector<std::string>& fields, char separator = ',');

}  // namespace skarvel::tool
