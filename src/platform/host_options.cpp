/*
 * Keeps plain fields and callbacks in one map, so a host can look up either kind by name; setting
 * a key again replaces what it held.
 */
#include "platform/host_options.h"

#include <utility>

namespace lm {

// Anything but a dictionary, null included, leaves the options empty.
HostOptions::HostOptions(const eng::Json& fields) {
    if (!fields.is_object()) return;
    for (auto it = fields.begin(); it != fields.end(); ++it) _members[it.key()] = HostValue(it.value());
}

HostOptions& HostOptions::set(const std::string& key, HostValue value) {
    _members[key] = std::move(value);
    return *this;
}

bool HostOptions::has_method(const std::string& name) const {
    const auto it = _members.find(name);
    return it != _members.end() && it->second.is_callback();
}

HostValue HostOptions::call(const std::string& method, const HostArgs& args) {
    const auto it = _members.find(method);
    if (it == _members.end() || !it->second.is_callback()) return HostValue();
    // A copy: the callback may replace this member while it runs.
    const HostCallback callback = it->second.callback();
    return callback(args);
}

// Callbacks are returned here too, so a member set to one is found by get() as well as by
// has_method().
HostValue HostOptions::get(const std::string& property) const {
    const auto it = _members.find(property);
    return it == _members.end() ? HostValue() : it->second;
}

}  // namespace lm
