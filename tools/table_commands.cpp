// skarvel-tool export DIR TABLE.csv and skarvel-tool import DIR TABLE.csv:
// the catalogue's entries as a table to fill in a spreadsheet. One row per
// slot that has a section: the category (its button's word), the slot and
// the thirteen keys; an empty cell is a key the section does not have. The
// export is UTF-8 with a byte-order mark (so that spreadsheets take it for
// UTF-8), ',' between fields and CRLF line ends. The import reads what
// spreadsheets write and rewrites, in UTF-8, the category files the table
// names, all of them or none: each gets the slots of the table, in order,
// after the comments that head it. Exit status 0: done; 1: refused (nothing
// written); 2: called wrongly.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "catalogue/resolve.h"
#include "catalogue/text.h"
#include "tools/catalogue_edit.h"
#include "tools/check_collection.h"
#include "browser/shape.h"
#include "tools/commands.h"
#include "tools/csv.h"
#include "tools/entry_values.h"
#include "tools/output_file.h"

namespace skarvel::tool {
namespace {

namespace fs = std::filesystem;

// Five categories of eight slots; a table of more rows is not this one.
constexpr std::size_t kMostRows = 5 * shape::slot_count;
// Far more than forty entries' worth: a larger file is no such table.
constexpr std::uintmax_t kMostBytes = 1 << 20;

int usage(const char* command, const std::string& why) {
    std::fprintf(stderr, "skarvel-tool %s: %s\nusage: skarvel-tool %s DIR TABLE.csv\n", command, why.c_str(), command);
    return 2;
}

std::vector<std::string> header() {
    std::vector<std::string> names{"category", "slot"};
    for (const shape::EntryKey& k : shape::entry_keys) names.emplace_back(k.key);
    return names;
}

fs::path category_path(const fs::path& root, const shape::Category& c) {
    const fs::path data = resolve_path("data", root).value_or(root / "data");
    return resolve_path("data\\" + std::string(c.file), root).value_or(data / std::string(c.file));
}

struct Refused {
    int line = 0;
    std::string message;
};

}  // namespace

int export_table(int argc, char** argv) {
    if (argc != 2) return usage("export", "give the collection's folder and the table to write");
    const std::string dir = argv[0], out = argv[1];
    if (const auto why = not_a_collection(dir)) return usage("export", *why);
    const fs::path root = fs::absolute(dir).lexically_normal();
    std::string problem;
    auto output = OutputFile::claim(out, problem, root);
    if (!output) {
        std::fprintf(stderr, "skarvel-tool export: %s\n", problem.c_str());
        return 1;
    }
    try {
        std::string table = "\xEF\xBB\xBF" + csv_line(header());
        std::size_t rows = 0;
        for (const shape::Category& c : shape::categories) {
            const CatalogueEdit file(category_path(root, c));
            for (int n = 1; n <= shape::slot_count; ++n) {
                const std::string section = "file" + std::to_string(n);
                if (!file.has_section(section)) continue;
                std::vector<std::string> row{std::string(c.word), std::to_string(n)};
                for (const shape::EntryKey& k : shape::entry_keys)
                    row.push_back(file.has_key(section, k.key) ? decode_for_display(file.value(section, k.key)) : "");
                table += csv_line(row);
                ++rows;
            }
        }
        std::ofstream written(output->temporary(), std::ios::binary);
        written << table;
        written.close();
        if (!written) throw std::runtime_error("cannot write " + out);
        output->commit();
        std::printf("%s written: %zu row%s\n", out.c_str(), rows, rows == 1 ? "" : "s");
        return 0;
    } catch (const EditError& e) {
        std::fprintf(stderr, "skarvel-tool export: %s\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool export: %s\n", e.what());
    }
    return 1;
}

int import_table(int argc, char** argv) {
    if (argc != 2) return usage("import", "give the collection's folder and the table to read");
    const std::string dir = argv[0], in_name = argv[1];
    if (const auto why = not_a_collection(dir)) return usage("import", *why);
    const fs::path root = fs::absolute(dir).lexically_normal();
    try {
        std::error_code ec;
        if (!fs::is_regular_file(in_name, ec)) throw Refused{0, in_name + " is not a file"};
        if (fs::file_size(in_name, ec) > kMostBytes) throw Refused{0, in_name + " is larger than any such table"};
        std::ifstream in(in_name, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::vector<CsvRow> rows;
        try {
            rows = parse_csv(bytes, kMostRows + 1);
        } catch (const CsvError& e) {
            throw Refused{e.line, e.message};
        }
        if (rows.empty()) throw Refused{1, "the table is empty: its first row names the columns"};

        // Which column holds what: every column of the export, in any order.
        const std::vector<std::string> names = header();
        std::map<std::string, std::size_t> column;
        for (std::size_t f = 0; f < rows[0].fields.size(); ++f) {
            const std::string name = rows[0].fields[f];
            if (std::find(names.begin(), names.end(), name) == names.end())
                throw Refused{rows[0].line, "unknown column \"" + name + "\" (the columns are those skarvel-tool "
                                            "export writes: category, slot and the entry's keys)"};
            if (!column.emplace(name, f).second) throw Refused{rows[0].line, "column " + name + " comes twice"};
        }
        for (const std::string& name : names)
            if (!column.contains(name)) throw Refused{rows[0].line, "no column " + name};

        // category file -> slot -> the section's lines (UTF-8)
        std::map<const shape::Category*, std::map<int, std::vector<std::string>>> sections;
        std::map<std::pair<const shape::Category*, int>, int> seen;
        std::vector<std::string> notes;
        for (std::size_t r = 1; r < rows.size(); ++r) {
            const CsvRow& row = rows[r];
            if (row.fields.size() != names.size())
                throw Refused{row.line, std::to_string(row.fields.size()) + " fields where the first row names " +
                                            std::to_string(names.size()) + " columns"};
            const auto cell = [&](const std::string& name) { return row.fields[column.at(name)]; };
            const shape::Category* category = find_category(cell("category"));
            if (!category)
                throw Refused{row.line, "unknown category \"" + cell("category") +
                                            "\" (demo, shareware, patch, software or video)"};
            const std::string slot_text = cell("slot");
            if (slot_text.size() != 1 || slot_text[0] < '1' || slot_text[0] > '0' + shape::slot_count)
                throw Refused{row.line, "slot \"" + slot_text + "\": a category has slots 1 to " +
                                            std::to_string(shape::slot_count)};
            const int slot = slot_text[0] - '0';
            const auto [before, fresh] = seen.emplace(std::make_pair(category, slot), row.line);
            if (!fresh)
                throw Refused{row.line, std::string(category->word) + " slot " + slot_text +
                                            " comes again (first at line " + std::to_string(before->second) + ")"};
            std::vector<std::string> lines;
            for (const shape::EntryKey& k : shape::entry_keys) {
                std::string value = cell(std::string(k.key));
                if (value.empty()) continue;  // the section has no such key
                // A line break typed into a cell cannot stand in the file.
                bool broken = false;
                for (std::size_t i = 0; i < value.size(); ++i) {
                    if (value[i] != '\r' && value[i] != '\n') continue;
                    const std::size_t end = value.find_first_not_of("\r\n", i);
                    value.replace(i, (end == std::string::npos ? value.size() : end) - i, " ");
                    broken = true;
                }
                if (broken)
                    notes.push_back("line " + std::to_string(row.line) + ": the line breaks in " + std::string(k.key) +
                                    " became spaces");
                if (const auto why = unwritable(value)) throw Refused{row.line, std::string(k.key) + ": " + *why};
                if (const auto cut = cut_note(k, value, false))
                    notes.push_back("line " + std::to_string(row.line) + ": " + *cut);
                lines.push_back(key_line(k.key, value));
            }
            sections[category][slot] = std::move(lines);
        }

        // Every file made in full before any is put in place.
        std::vector<std::unique_ptr<CatalogueEdit>> edits;
        for (const auto& [category, slots] : sections) {
            auto edit = std::make_unique<CatalogueEdit>(category_path(root, *category));
            edit->convert_to_utf8();
            std::vector<std::pair<std::string, std::vector<std::string>>> body;
            for (const auto& [slot, lines] : slots) body.emplace_back("file" + std::to_string(slot), lines);
            edit->put_all_sections(body);
            fs::create_directories(edit->path().parent_path(), ec);
            edit->write_temporary();
            edits.push_back(std::move(edit));
        }
        for (auto& edit : edits) edit->commit();
        for (const auto& [category, slots] : sections)
            std::printf("%s: %zu slot%s\n", category_path(root, *category).lexically_relative(root).generic_string().c_str(),
                        slots.size(), slots.size() == 1 ? "" : "s");
        for (const std::string& note : notes) std::printf("note: %s\n", note.c_str());
        return 0;
    } catch (const Refused& r) {
        if (r.line > 0)
            std::fprintf(stderr, "skarvel-tool import: %s:%d: %s; nothing written\n", in_name.c_str(), r.line,
                         r.message.c_str());
        else
            std::fprintf(stderr, "skarvel-tool import: %s; nothing written\n", r.message.c_str());
    } catch (const EditError& e) {
        std::fprintf(stderr, "skarvel-tool import: %s; nothing written\n", e.message.c_str());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "skarvel-tool import: %s; nothing written\n", e.what());
    }
    return 1;
}

}  // namespace skarvel::tool
