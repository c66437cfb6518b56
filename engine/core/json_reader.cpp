/*
 * Turns JSON text into values, values back into compact text, and loosely typed configuration
 * members into bounded C++ values. Parsing feeds the library's events to a builder that assembles
 * the tree itself and stops the parser by answering false; writing walks a finished tree with its
 * own stack. The config loader hands out an object whatever the file held, and the keyed readers
 * then look up one member, convert it, and answer the caller's fallback when it is absent or of
 * the wrong type. Failures come back as return values, so a caller that must tell them from real
 * data uses `ok` or `failure`.
 */
#include "engine/core/json_reader.h"

#include <charconv>
#include <cmath>

#include "engine/core/file_system.h"
#include "engine/core/log.h"
#include "engine/core/numbers.h"

namespace eng {

namespace {

// Builds the document from the parser's events with an explicit stack of open containers, refusing
// depth and (when asked) repeated keys as it goes, so a hostile file is dropped before it is built.
class DocumentBuilder : public nlohmann::json_sax<Json> {
public:
    explicit DocumentBuilder(JsonReader::KeyRule keys) : _unique(keys == JsonReader::KeyRule::UNIQUE) {}

    // _put answers the address of the stored value, which is not null, so scalar events let the
    // parser go on.
    bool null() override { return _put(Json(nullptr)) != nullptr; }
    bool boolean(bool value) override { return _put(Json(value)) != nullptr; }
    bool number_integer(number_integer_t value) override { return _put(Json(value)) != nullptr; }
    bool number_unsigned(number_unsigned_t value) override { return _put(Json(value)) != nullptr; }
    bool number_float(number_float_t value, const string_t&) override { return _put(Json(value)) != nullptr; }
    bool string(string_t& value) override { return _put(Json(std::move(value))) != nullptr; }
    bool binary(binary_t&) override { return _fail("binary values are not JSON text"); }

    bool start_object(std::size_t) override { return _open(Json::object()); }
    bool start_array(std::size_t) override { return _open(Json::array()); }
    bool end_object() override { return _close(); }
    bool end_array() override { return _close(); }

    // Comes just before the member's value event, with the enclosing object on top of the stack. A
    // null is stored under the name at once, so one lookup both finds a repeat and makes the slot
    // for the value. For {"a":1,"a":2} the second emplace adds nothing: the document is refused
    // under UNIQUE, otherwise the slot is reset and then filled with 2.
    bool key(string_t& name) override {
        Json::object_t& members = _open_containers.back()->get_ref<Json::object_t&>();
        auto [it, added] = members.emplace(std::move(name), Json());
        if (!added) {
            if (_unique) return _fail("the key \"" + it->first + "\" appears twice in one object");
            it->second = Json();  // the later value replaces the earlier one in its place
        }
        _member = &it->second;
        return true;
    }

    bool parse_error(std::size_t position, const std::string&, const nlohmann::detail::exception&) override {
        return _fail(Log::format("the text does not parse (at byte %zu)", position));
    }

    Json take() { return std::move(_root); }
    const std::string& failure() const { return _failure; }

private:
    // Keeps the first reason and answers false, so a handler can return the call directly to stop
    // the parser.
    bool _fail(std::string why) {
        if (_failure.empty()) _failure = std::move(why);
        return false;
    }

    // Stores a value where the parse stands: as the root when nothing is open, at the end of an
    // open array, or in the slot key() has just made. In [[1],[2]] adding the second inner array
    // may move the first, which is harmless because the pointer to the first was popped when it
    // closed.
    Json* _put(Json&& value) {
        if (_open_containers.empty()) {
            _root = std::move(value);
            return &_root;
        }
        Json& parent = *_open_containers.back();
        if (parent.is_array()) {
            Json::array_t& items = parent.get_ref<Json::array_t&>();
            items.push_back(std::move(value));
            return &items.back();
        }
        *_member = std::move(value);
        return _member;
    }

    // The limit is tested before anything is stored: with 256 containers open, the 257th is
    // refused. Siblings do not add up, since each is popped when it closes.
    bool _open(Json&& empty) {
        if (_open_containers.size() >= JsonReader::MAX_DEPTH) {
            return _fail(Log::format("the text nests deeper than %zu levels", JsonReader::MAX_DEPTH));
        }
        _open_containers.push_back(_put(std::move(empty)));
        return true;
    }

    bool _close() {
        _open_containers.pop_back();
        return true;
    }

    bool _unique;
    Json _root;
    std::vector<Json*> _open_containers;  // each points into its parent, which does not grow meanwhile
    Json* _member = nullptr;              // the object member the next value fills
    std::string _failure;
};

// Bytes a string can be written with as they are: printable ASCII but the quote and the backslash.
struct PlainBytes {
    // Bytes from 0x80 up stay false, so text holding multi-byte UTF-8 goes to the library, which
    // checks it.
    bool plain[256] = {};
    constexpr PlainBytes() {
        // 0x7f counts as plain because the library leaves it unescaped when ASCII-only output is
        // off.
        for (int c = 0x20; c < 0x80; ++c) plain[c] = c != '"' && c != '\\';
    }
};
constexpr PlainBytes PLAIN_BYTES;

void write_string(std::string& out, const std::string& text) {
    bool plain = true;
    // The unsigned type keeps the index in 0..255; a signed char such as 0xC3 would index before
    // the table.
    for (unsigned char c : text) plain &= PLAIN_BYTES.plain[c];
    if (!plain) {
        // Escapes and the replacement of ill-formed UTF-8 exactly as the library writes them.
        out += Json(text).dump(-1, ' ', false, Json::error_handler_t::replace);
        return;
    }
    out += '"';
    out += text;
    out += '"';
}

template <typename Number>
void write_integer(std::string& out, Number value) {
    // The longest values, -9223372036854775808 and 18446744073709551615, take 20 characters, so
    // to_chars cannot run out of room. It writes no terminator, hence the length taken from
    // result.ptr.
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, static_cast<size_t>(result.ptr - buffer));
}

void write_real(std::string& out, double value) {
    // JSON has no spelling for infinity or NaN.
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    // The library's own shortest round-trip form ("1.0", "1e+20"), so the text matches its dump.
    char buffer[64];
    const char* end = nlohmann::detail::to_chars(buffer, buffer + sizeof(buffer), value);
    out.append(buffer, static_cast<size_t>(end - buffer));
}

}  // namespace

Json JsonReader::parse(const std::string& text, KeyRule keys, std::string* failure) {
    DocumentBuilder builder(keys);
    // The last two arguments make the parser strict: text after the first value is an error, and
    // so are comments.
    const bool parsed = Json::sax_parse(text, &builder, Json::input_format_t::json, true, false);
    if (!parsed || !builder.failure().empty()) {
        if (failure) *failure = builder.failure().empty() ? "the text does not parse" : builder.failure();
        return Json(Json::value_t::discarded);
    }
    // Clears a message left from an earlier call that used the same string.
    if (failure) failure->clear();
    return builder.take();
}

// Each turn of the loop closes the innermost container or writes one child of it. For {"a":[1,2]}
// the stack holds the object, then the array as well; the array's 1 and 2 are written on separate
// turns, then "]" and "}" as each iterator reaches its end.
std::string JsonReader::dump_compact(const Json& value) {
    // A container partly written. It points into the value being dumped, so nothing is copied.
    struct Open {
        const Json* container;
        Json::const_iterator next;
        bool first;
    };
    std::string out;
    std::vector<Open> open;
    // Writes a scalar whole, or the opening of a container (which then joins `open`).
    const auto write_value = [&](const Json& v) {
        switch (v.type()) {
            case Json::value_t::object:
            case Json::value_t::array:
                out += v.is_object() ? '{' : '[';
                open.push_back({&v, v.cbegin(), true});
                break;
            case Json::value_t::string: write_string(out, v.get_ref<const std::string&>()); break;
            case Json::value_t::boolean: out += v.get<bool>() ? "true" : "false"; break;
            case Json::value_t::number_integer: write_integer(out, v.get<int64_t>()); break;
            case Json::value_t::number_unsigned: write_integer(out, v.get<uint64_t>()); break;
            case Json::value_t::number_float: write_real(out, v.get<double>()); break;
            case Json::value_t::null: out += "null"; break;
            default: out += v.dump(-1, ' ', false, Json::error_handler_t::replace); break;
        }
    };
    write_value(value);
    while (!open.empty()) {
        Open& top = open.back();
        if (top.next == top.container->cend()) {
            out += top.container->is_object() ? '}' : ']';
            open.pop_back();
            continue;
        }
        if (!top.first) out += ',';
        top.first = false;
        if (top.container->is_object()) {
            write_string(out, top.next.key());
            out += ':';
        }
        const Json& child = *top.next;
        // Moved on before the child is written, so the loop resumes at the next sibling once a
        // nested child has closed.
        ++top.next;
        write_value(child);  // may grow `open`: `top` is not used after this
    }
    return out;
}

Json JsonReader::load_config_object(const std::string& path, const std::string& class_name, bool* ok) {
    // Set first, so that each early return below reports failure.
    if (ok) *ok = false;
    if (!FileSystem::exists(path)) return Json::object();
    auto text = FileSystem::read_file(path);
    // A file that exists but cannot be read becomes a discarded value and takes the same warning
    // path as bad JSON.
    Json parsed = text ? parse(*text) : Json(Json::value_t::discarded);
    if (!parsed.is_object()) {
        Log::warning(Log::format("[%s] Invalid JSON config: %s", class_name.c_str(), path.c_str()));
        return Json::object();
    }
    if (ok) *ok = true;
    return parsed;
}

const Json& JsonReader::empty_object() {
    static const Json empty = Json::object();
    return empty;
}

// The reference points into `root` or to the shared empty object, so it must not be used after
// `root` is destroyed or the member is changed.
const Json& JsonReader::section(const Json& root, const std::string& key) {
    if (!root.is_object()) return empty_object();
    auto it = root.find(key);
    if (it == root.end() || !it->is_object()) return empty_object();
    return *it;
}

// `out` is written only on success, which lets callers preload it.
bool JsonReader::to_real(const Json& v, double& out) {
    if (!v.is_number()) return false;
    double d = v.get<double>();
    if (!std::isfinite(d)) return false;
    out = d;
    return true;
}

bool JsonReader::to_int(const Json& v, int64_t& out, int64_t lo, int64_t hi) {
    // The library's is_number_integer is true for unsigned values too, so they are excluded here
    // and handled below.
    if (v.is_number_integer() && !v.is_number_unsigned()) {
        out = clampi(v.get<int64_t>(), lo, hi);
        return true;
    }
    if (v.is_number_unsigned()) {
        uint64_t u = v.get<uint64_t>();
        // Values above the int64 top stop there before clamping, as a plain cast would turn them
        // negative: 2^63 with hi = 100 gives 100.
        int64_t s = u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                                    : static_cast<int64_t>(u);
        out = clampi(s, lo, hi);
        return true;
    }
    if (v.is_number_float()) {
        double d = v.get<double>();
        // NaN has no order to clamp by and is refused. Infinity is accepted here, unlike in
        // to_real, and saturates before the clamp; 2.9 becomes 2 and -2.9 becomes -2.
        if (std::isnan(d)) return false;
        out = clampi(trunc_to_int64(d), lo, hi);
        return true;
    }
    return false;
}

// An out-of-range number is clamped, not replaced: with 0..100, 150 reads as 100, while the string
// "150" gives the fallback. The fallback itself is not clamped.
int64_t JsonReader::read_int(const Json& obj, const std::string& key, int64_t fallback, int64_t lo, int64_t hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    int64_t out = fallback;
    return to_int(*it, out, lo, hi) ? out : fallback;
}

double JsonReader::read_real(const Json& obj, const std::string& key, double fallback, double lo, double hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end()) return fallback;
    double out = fallback;
    return to_real(*it, out) ? clampf(out, lo, hi) : fallback;
}

bool JsonReader::read_bool(const Json& obj, const std::string& key, bool fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_boolean()) return fallback;
    return it->get<bool>();
}

std::string JsonReader::read_string(const Json& obj, const std::string& key, const std::string& fallback) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_string()) return fallback;
    return it->get<std::string>();
}

// Dropped entries leave no gap, so later ones move down: [1,"x",3] gives {1,3} with min_count 2
// and the whole fallback with min_count 3.
std::vector<double> JsonReader::read_real_array(const Json& obj, const std::string& key,
                                                const std::vector<double>& fallback, size_t min_count, double lo,
                                                double hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return fallback;
    std::vector<double> out;
    for (const Json& v : *it) {
        double d = 0.0;
        if (to_real(v, d)) out.push_back(clampf(d, lo, hi));
    }
    if (out.size() < min_count) return fallback;
    return out;
}

std::vector<int64_t> JsonReader::read_int_array(const Json& obj, const std::string& key,
                                                const std::vector<int64_t>& fallback, size_t min_count, int64_t lo,
                                                int64_t hi) {
    if (!obj.is_object()) return fallback;
    auto it = obj.find(key);
    if (it == obj.end() || !it->is_array()) return fallback;
    std::vector<int64_t> out;
    for (const Json& v : *it) {
        int64_t n = 0;
        // to_int clamps as it converts: [2.7,true,9] with 0..5 gives {2,5}.
        if (to_int(v, n, lo, hi)) out.push_back(n);
    }
    if (out.size() < min_count) return fallback;
    return out;
}

}  // namespace eng
