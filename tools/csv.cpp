/*
 * Turns a spreadsheet's text into rows, and rows back into text. parse_csv takes the separator
 * from separator_of, then makes one pass in which a single index moves through the text and a line
 * counter follows it, so that rows and errors carry the line an editor shows. The first fault
 * throws CsvError and no rows come back. csv_line goes the other way and quotes a field only where
 * its content calls for it.
 */
#include "tools/csv.h"

#include "catalogue/text.h"

namespace skarvel::tool {

namespace {

char separator_of(std::string_view text) {
    std::size_t commas = 0, semicolons = 0;
    bool quoted = false;
    for (const char c : text) {
        // A doubled quote flips this twice, so separators inside a quoted field stay uncounted.
        if (c == '"') quoted = !quoted;
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && c == ',') ++commas;
        else if (!quoted && c == ';') ++semicolons;
    }
    // A tie gives ',', as does a first line with neither: name;size;1,5 has two semicolons against
    // one comma and gives ';'.
    return semicolons > commas ? ';' : ',';
}

}  // namespace

std::vector<CsvRow> parse_csv(std::string_view text, std::size_t most_rows) {
    // Left in, the mark would join the first field and hide its opening quote.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    const char sep = separator_of(text);
    std::vector<CsvRow> rows;
    int line = 1;
    std::size_t i = 0;
    while (i < text.size()) {
        CsvRow row;
        row.line = line;
        bool row_done = false;
        while (!row_done) {
            std::string field;
            if (i < text.size() && text[i] == '"') {
                // Kept because line moves on with each break inside the field.
                const int opened = line;
                ++i;
                for (;;) {
                    if (i >= text.size())
                        throw CsvError{opened, "a quoted field opened here is never closed (a \" missing?)"};
                    const char c = text[i++];
                    if (c == '"') {
                        if (i < text.size() && text[i] == '"') {
                            field += '"';
                            ++i;
                            continue;
                        }
                        break;
                    }
                    // CRLF counts once, at its \n; a lone \r counts by itself.
                    if (c == '\n' || (c == '\r' && (i >= text.size() || text[i] != '\n'))) ++line;
                    field += c;
                }
                if (i < text.size() && text[i] != sep && text[i] != '\r' && text[i] != '\n')
                    throw CsvError{line, "text after the closing quote of a field (a quote inside a quoted field "
                                         "is written twice: \"\")"};
            } else {
                while (i < text.size() && text[i] != sep && text[i] != '\r' && text[i] != '\n') field += text[i++];
            }
            if (!is_valid_utf8(field)) throw CsvError{line, "the text is not UTF-8 (save the table as UTF-8 CSV)"};
            row.fields.push_back(std::move(field));
            // A separator promises another field, so "a," at the end of the text gives two, the
            // second empty.
            if (i < text.size() && text[i] == sep) {
                ++i;
                continue;
            }
            // The end of the row: CRLF, LF, CR or the end of the text.
            if (i < text.size() && text[i] == '\r') ++i;
            if (i < text.size() && text[i] == '\n') ++i;
            ++line;
            row_done = true;
        }
        const bool blank = row.fields.size() == 1 && row.fields[0].empty();
        if (blank) continue;
        // Tested before adding, so exactly most_rows rows pass; blank ones were skipped above and
        // do not count.
        if (rows.size() == most_rows)
            throw CsvError{row.line, "more than " + std::to_string(most_rows) + " rows: the table holds too many"};
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string csv_line(const std::vector<std::string>& fields, char separator) {
    std::string out;
    for (std::size_t f = 0; f < fields.size(); ++f) {
        if (f > 0) out += separator;
        const std::string& field = fields[f];
        // With ',' the field a"b is written as "a""b", and a;b stays bare.
        const bool quote = field.find_first_of(std::string("\"\r\n") + separator) != std::string::npos ||
                           (!field.empty() && (field.front() == ' ' || field.back() == ' '));
        if (!quote) {
            out += field;
            continue;
        }
        out += '"';
        for (const char c : field) {
            if (c == '"') out += '"';
            out += c;
        }
        out += '"';
    }
    return out + "\r\n";
}

}  // namespace skarvel::tool
