/*
 * Holds one of four kinds of value in a variant and answers questions about it without throwing on
 * the wrong kind. The accessors fall back to null, an empty pointer or an empty callback, and
 * truthy(), text() and member() are built on them.
 */
#include "platform/host_value.h"

#include "platform/host_object.h"

namespace lm {

namespace {

// One static null, because data() returns a reference that must outlive the call.
const eng::Json& null_json() {
    static const eng::Json value;
    return value;
}

}  // namespace

HostValue::HostValue(eng::Json data) : _value(std::move(data)) {}

// A null pointer leaves the value as nothing, so it reads as nil; the callback constructor does
// the same with an empty function, so is_callback() implies something callable.
HostValue::HostValue(std::shared_ptr<HostObject> object) {
    if (object) _value = std::move(object);
}

HostValue::HostValue(HostCallback callback) {
    if (callback) _value = std::move(callback);
}

bool HostValue::is_nil() const {
    if (std::holds_alternative<std::monostate>(_value)) return true;
    if (const auto* json = std::get_if<eng::Json>(&_value)) return json->is_null() || json->is_discarded();
    return false;
}

// Asks the object each time, so the answer can turn false after the host tears it down, while
// object() still returns the pointer.
bool HostValue::is_object() const {
    const auto* object = std::get_if<std::shared_ptr<HostObject>>(&_value);
    return object && *object && (*object)->is_valid();
}

const eng::Json& HostValue::data() const {
    if (const auto* json = std::get_if<eng::Json>(&_value)) return *json;
    return null_json();
}

std::shared_ptr<HostObject> HostValue::object() const {
    if (const auto* object = std::get_if<std::shared_ptr<HostObject>>(&_value)) return *object;
    return nullptr;
}

const HostCallback& HostValue::callback() const {
    static const HostCallback none;
    if (const auto* callback = std::get_if<HostCallback>(&_value)) return *callback;
    return none;
}

bool HostValue::truthy() const {
    if (is_callback()) return true;
    // A torn-down object is false here, though text() still gives "[object]" for it.
    if (std::holds_alternative<std::shared_ptr<HostObject>>(_value)) return is_object();
    const eng::Json& v = data();
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number_integer()) return v.get<int64_t>() != 0;
    if (v.is_number_unsigned()) return v.get<uint64_t>() != 0;
    if (v.is_number_float()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get_ref<const std::string&>().empty();
    if (v.is_array() || v.is_object()) return !v.empty();
    return false;
}

std::string HostValue::text() const {
    if (is_callback()) return "[callback]";
    if (std::holds_alternative<std::shared_ptr<HostObject>>(_value)) return "[object]";
    const eng::Json& v = data();
    if (v.is_null() || v.is_discarded()) return "";
    if (v.is_string()) return v.get<std::string>();
    return eng::JsonReader::dump_compact(v);
}

HostValue HostValue::member(const std::string& key) const {
    if (is_dictionary()) {
        const eng::Json& d = data();
        auto it = d.find(key);
        return it == d.end() ? HostValue() : HostValue(*it);
    }
    if (is_object()) return object()->get(key);
    return HostValue();
}

}  // namespace lm
