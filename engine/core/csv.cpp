/*
 * Reads comma-separated text into records and writes a record back as one line. The parser moves
 * one cursor over the text: run() asks _read_record for a record at a time, which hands a field
 * that opens with a quote to _read_quoted, and all three advance the same position and line
 * counter. A record whose quote does not close is given up and reading resumes one line after its
 * start.
 */
#include "engine/core/csv.h"

#include <algorithm>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/utf8.h"

namespace eng {

namespace {

size_t count_newlines(std::string_view text) {
    size_t n = 0;
    for (char c : text) n += (c == '\n') ? 1 : 0;
    return n;
}

class Parser {
public:
    // Keeps a view of the text and a reference to the limits, so both must outlive the parser;
    // Csv::parse builds and runs it within one expression.
    Parser(std::string_view text, const Csv::Limits& limits, std::vector<std::string>* problems)
        : _text(text), _limits(limits), _problems(problems) {}

    std::vector<Csv::Record> run() {
        std::vector<Csv::Record> records;
        while (_pos < _text.size()) {
            const size_t start = _pos;
            const size_t start_line = _line;
            Csv::Record record;
            bool empty_line = false;
            if (!_read_record(record, empty_line)) {
                _note(Log::format("line %zu: a quoted field does not close within %zu bytes; the record is dropped",
                                  start_line, _limits.max_field_bytes));
                // Resuming after a broken record reads some bytes again. This cap keeps the number
                // of such repeats from growing with the text.
                if (++_broken >= _limits.max_broken_records) {
                    _note(Log::format("line %zu: too many broken records; the rest is not read", start_line));
                    break;
                }
                // Read again from the line after the one the broken record began on.
                const void* nl = std::memchr(_text.data() + start, '\n', _text.size() - start);
                // With no line end left the cursor goes to the end of the text, which ends the
                // loop.
                _pos = nl ? static_cast<size_t>(static_cast<const char*>(nl) - _text.data()) + 1 : _text.size();
                _line = start_line + 1;
                continue;
            }
            if (empty_line) continue;
            // Tested only once a further record has been read, so a text with exactly max_records
            // records, even with blank lines after them, notes no problem.
            if (records.size() >= _limits.max_records) {
                _note(Log::format("line %zu: more than %zu records; the rest is not read", start_line, _limits.max_records));
                break;
            }
            records.push_back(std::move(record));
        }
        return records;
    }

private:
    void _note(const std::string& problem) {
        if (_problems) _problems->push_back(problem);
    }

    // False when a quoted field runs past the field cap or the end of the text.
    bool _read_record(Csv::Record& record, bool& empty_line) {
        const size_t record_start = _pos;
        bool cut_noted = false;
        // Each turn reads one field. A text that ends right after a comma still gives a last empty
        // field, so "a," has two.
        while (true) {
            std::string field;
            bool cut = false;
            // A quote opens a quoted field only as its first character; anywhere later in unquoted
            // text it is kept as it stands.
            if (_pos < _text.size() && _text[_pos] == '"') {
                if (!_read_quoted(field)) return false;
            }
            // Unquoted text (or what follows a closing quote) up to the next comma or line end.
            const size_t begin = _pos;
            while (_pos < _text.size()) {
                const char c = _text[_pos];
                if (c == ',' || c == '\n') break;
                // A '\r' ends the field only when '\n' follows; a lone one stays in the text.
                if (c == '\r' && _pos + 1 < _text.size() && _text[_pos + 1] == '\n') break;
                ++_pos;
            }
            std::string_view rest = _text.substr(begin, _pos - begin);
            if (field.size() + rest.size() > _limits.max_field_bytes) {
                // The quoted part comes first and the text behind it gets the room left: with a
                // cap of 10, 8 quoted bytes leave 2.
                const size_t room = _limits.max_field_bytes > field.size() ? _limits.max_field_bytes - field.size() : 0;
                rest = Utf8::truncate(rest, room);
                cut = true;
            }
            field.append(rest);
            if (cut && !cut_noted) {
                // The line noted is the one the field ends on, since a quoted part may have moved
                // the counter.
                _note(Log::format("line %zu: a field longer than %zu bytes is cut", _line, _limits.max_field_bytes));
                cut_noted = true;
            }
            // Fields past the cap are still read, as the cursor has to reach the line end; they
            // are just not stored.
            if (record.size() < _limits.max_fields) record.push_back(std::move(field));

            if (_pos >= _text.size()) break;
            if (_text[_pos] == ',') {
                ++_pos;
                continue;
            }
            // Line end.
            _pos += (_text[_pos] == '\r') ? 2 : 1;
            ++_line;
            break;
        }
        const std::string_view consumed = _text.substr(record_start, _pos - record_start);
        // A line holding just "" is a record with one empty field; without any quote it counts as
        // empty.
        empty_line = record.size() == 1 && record[0].empty() && consumed.find('"') == std::string_view::npos;
        return true;
    }

    // At an opening quote: reads to the closing one, doubled quotes standing for one.
    bool _read_quoted(std::string& field) {
        ++_pos;
        const size_t field_start = _pos;
        while (true) {
            // Never look further than the cap allows, so a quote that never closes costs a bounded scan.
            const size_t window_end = std::min(_text.size(), field_start + _limits.max_field_bytes + 1);
            // The window's extra byte leaves room for the closing quote of a field of exactly the
            // cap. It counts raw bytes, so a doubled quote uses two.
            if (_pos >= window_end) return false;
            const void* hit = std::memchr(_text.data() + _pos, '"', window_end - _pos);
            if (!hit) return false;
            const size_t q = static_cast<size_t>(static_cast<const char*>(hit) - _text.data());
            const std::string_view piece = _text.substr(_pos, q - _pos);
            field.append(piece);
            _line += count_newlines(piece);
            // In "a""b" the second quote has another behind it, so one quote is stored, both are
            // skipped and the scan goes on to b.
            if (q + 1 < _text.size() && _text[q + 1] == '"') {
                field.push_back('"');
                _pos = q + 2;
                if (field.size() > _limits.max_field_bytes) return false;
                continue;
            }
            _pos = q + 1;
            return true;
        }
    }

    std::string_view _text;
    const Csv::Limits& _limits;
    std::vector<std::string>* _problems;
    size_t _pos = 0;
    // Counted from 1; the line the cursor is on, for the problem texts.
    size_t _line = 1;
    size_t _broken = 0;
};

bool needs_quotes(const std::string& field) {
    // Returns first because front() and back() need at least one character.
    if (field.empty()) return false;
    if (field.front() == ' ' || field.back() == ' ' || field.front() == '\t' || field.back() == '\t') return true;
    return field.find_first_of(",\"\r\n") != std::string::npos;
}

}  // namespace

std::vector<Csv::Record> Csv::parse(std::string_view text, const Limits& limits, std::vector<std::string>* problems) {
    return Parser(text, limits, problems).run();
}

// The fields a,b and x"y become "a,b","x""y", which parse reads back as the same two fields.
std::string Csv::format_record(const Record& fields) {
    std::string line;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i > 0) line.push_back(',');
        const std::string& f = fields[i];
        if (!needs_quotes(f)) {
            line += f;
            continue;
        }
        line.push_back('"');
        for (char c : f) {
            if (c == '"') line.push_back('"');
            line.push_back(c);
        }
        line.push_back('"');
    }
    return line;
}

}  // namespace eng
