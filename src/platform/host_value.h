// A value passed between the game and a host (a mini-game SDK, a native storefront binding, a host page
// script object): nothing, plain data, a host object, or a game callback handed to the host. Hosts mix
// plain dictionaries and live objects in their answers, and several rules tell the two apart.
#pragma once

#include <concepts>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/json_reader.h"

namespace lm {

class HostObject;
class HostValue;

using HostArgs = std::vector<HostValue>;
// A game-side callable the host invokes (only between frames, on the game thread).
using HostCallback = std::function<HostValue(const HostArgs&)>;

class HostValue {
public:
    HostValue() = default;  // nothing
    HostValue(eng::Json data);
    HostValue(std::shared_ptr<HostObject> object);
    template <class T>
        requires std::derived_from<T, HostObject>
    HostValue(std::shared_ptr<T> object) : HostValue(std::shared_ptr<HostObject>(std::move(object))) {}
    HostValue(HostCallback callback);
    HostValue(const char* text) : HostValue(eng::Json(text)) {}

    // Nothing at all, or plain data that is null (hosts answer both for "no value").
    bool is_nil() const;
    bool is_data() const { return std::holds_alternative<eng::Json>(_value); }
    bool is_dictionary() const { return is_data() && data().is_object(); }
    bool is_object() const;  // a live host object (never an expired one)
    bool is_callback() const { return std::holds_alternative<HostCallback>(_value); }

    // The plain data (null for anything else).
    const eng::Json& data() const;
    std::shared_ptr<HostObject> object() const;
    const HostCallback& callback() const;

    // How a script host reads a value as a condition: false, 0, "", an empty list or dictionary and
    // nothing are false; a live object and a callback are true.
    bool truthy() const;
    // The text form: a string as it is, numbers and booleans as written, nothing as "", lists and
    // dictionaries as compact JSON, objects as "[object]".
    std::string text() const;

    // A member of a dictionary, or a property of an object; nothing otherwise.
    HostValue member(const std::string& key) const;

private:
    std::variant<std::monostate, eng::Json, std::shared_ptr<HostObject>, HostCallback> _value;
};

}  // namespace lm
