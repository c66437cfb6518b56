// Comma-separated text as records of fields: the reader of outside CSV files (fields in double quotes
// may hold commas, line breaks and doubled quotes) and the writer that quotes only where needed. The
// reader never throws and its time stays linear in its input: fields and records are capped, and a
// record whose quote never closes is dropped with a problem noted, the lines after it read again.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Csv {
public:
    using Record = std::vector<std::string>;

    struct Limits {
        size_t max_field_bytes = 16 * 1024;
        size_t max_fields = 64;  // per record; further fields are dropped
        size_t max_records = 50000;
        // After this many dropped records the rest of the text is not read.
        size_t max_broken_records = 64;
    };

    // Records in file order. Line ends are LF or CRLF; a line with nothing on it gives no record. Text
    // after a closing quote up to the next comma is kept as part of the field. Each problem (a dropped
    // record, a cut field, the record cap) is described in `problems` when given, with its line number.
    static std::vector<Record> parse(std::string_view text, const Limits& limits, std::vector<std::string>* problems = nullptr);
    static std::vector<Record> parse(std::string_view text, std::vector<std::string>* problems = nullptr) {
        return parse(text, Limits{}, problems);
    }

    // One record as a line (without the line end): a field holding a comma, a quote, a line break or
    // leading or trailing blanks is quoted, its quotes doubled.
    static std::string format_record(const Record& fields);
};

}  // namespace eng
