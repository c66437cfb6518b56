// libFuzzer target for the JSON reader that takes the run, meta and config saves. Any input must parse
// or be refused without a crash or a sanitizer report; what parses must write back to text that parses
// to the same value, and the typed readers must answer within their bounds.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/json_reader.h"
#include "engine/core/log.h"

namespace {

[[noreturn]] void broken(const char* what) {
    std::fprintf(stderr, "JSON reader invariant broken: %s\n", what);
    std::abort();
}

void read_members(const eng::Json& object) {
    using eng::JsonReader;
    int seen = 0;
    for (auto it = object.begin(); it != object.end() && seen < 64; ++it, ++seen) {
        const std::string& key = it.key();
        const int64_t whole = JsonReader::read_int(object, key, 7, -100, 100);
        if (whole < -100 || whole > 100) broken("read_int left its bounds");
        const double real = JsonReader::read_real(object, key, 0.5, -1.0, 1.0);
        if (!(real >= -1.0 && real <= 1.0)) broken("read_real left its bounds");
        JsonReader::read_bool(object, key, false);
        JsonReader::read_string(object, key, "");
        for (double v : JsonReader::read_real_array(object, key, {}, 1, 0.0, 2.0))
            if (!(v >= 0.0 && v <= 2.0)) broken("read_real_array left its bounds");
        for (int64_t v : JsonReader::read_int_array(object, key, {}, 1, -3, 3))
            if (v < -3 || v > 3) broken("read_int_array left its bounds");
        JsonReader::section(object, key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using eng::Json;
    using eng::JsonReader;
    static const bool quiet = [] {
        eng::Log::set_sink_for_tests([](eng::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string failure;
    const Json lenient = JsonReader::parse(text, JsonReader::KeyRule::LAST_WINS, &failure);
    if (lenient.is_discarded() && failure.empty()) broken("a refusal without a reason");
    std::string unique_failure;
    const Json unique = JsonReader::parse(text, JsonReader::KeyRule::UNIQUE, &unique_failure);
    // Refusing repeated keys only ever refuses more.
    if (!unique.is_discarded() && lenient.is_discarded()) broken("the strict rule accepted what the lenient refused");
    if (!unique.is_discarded() && unique != lenient) broken("the two key rules read different values");
    if (lenient.is_discarded()) return 0;

    const std::string written = JsonReader::dump_compact(lenient);
    std::string again_failure;
    const Json again = JsonReader::parse(written, JsonReader::KeyRule::UNIQUE, &again_failure);
    if (again.is_discarded()) broken("the written text does not parse");
    // Ill-formed UTF-8 is replaced on writing, so only the second writing must repeat the first.
    if (JsonReader::dump_compact(again) != written) broken("writing the read-back value changed the text");
    if (lenient.is_object()) read_members(lenient);
    return 0;
}
