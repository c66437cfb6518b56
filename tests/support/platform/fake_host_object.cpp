/*
 * Stands in for a host object through tables keyed by name: the builder methods fill them, and the
 * HostObject overrides look names up in them. An undeclared name gives an empty result or does
 * nothing. call() also writes the log that call_count and last_args read.
 */
#include "support/platform/fake_host_object.h"

namespace lm::platform_testing {

FakeHostObject& FakeHostObject::method(const std::string& name, Method body) {
    // Declaring a name again replaces its body; without a body the operation still exists and is
    // recorded, but answers an empty value.
    _methods[name] = body ? std::move(body) : [](const HostArgs&) { return HostValue(); };
    return *this;
}

FakeHostObject& FakeHostObject::prop(const std::string& name, HostValue value) {
    _props[name] = std::move(value);
    return *this;
}

FakeHostObject& FakeHostObject::event(const std::string& name) {
    // A second declaration keeps the existing signal, so listeners already connected stay
    // connected.
    if (!_events.count(name)) _events[name] = std::make_unique<eng::Signal<const HostArgs&>>();
    return *this;
}

void FakeHostObject::emit(const std::string& name, const HostArgs& args) {
    auto it = _events.find(name);
    if (it != _events.end()) it->second->emit(args);
}

int FakeHostObject::listener_count(const std::string& event) const {
    auto it = _events.find(event);
    return it == _events.end() ? 0 : static_cast<int>(it->second->connection_count());
}

int FakeHostObject::call_count(const std::string& name) const {
    int count = 0;
    for (const std::string& call : _calls) count += call == name ? 1 : 0;
    return count;
}

const HostArgs& FakeHostObject::last_args(const std::string& name) const {
    // Static, so the returned reference stays valid when the operation was never called.
    static const HostArgs none;
    auto it = _last_args.find(name);
    return it == _last_args.end() ? none : it->second;
}

HostValue FakeHostObject::call(const std::string& method, const HostArgs& args) {
    auto it = _methods.find(method);
    if (it == _methods.end()) return HostValue();
    // Recorded before the body runs, so a body that reads the log finds its own call there.
    // Undeclared operations have already returned and leave no trace.
    _calls.push_back(method);
    _last_args[method] = args;
    // A copy: the body may replace the object's own methods.
    Method body = it->second;
    return body(args);
}

HostValue FakeHostObject::get(const std::string& property) const {
    auto it = _props.find(property);
    return it == _props.end() ? HostValue() : it->second;
}

eng::ConnectionId FakeHostObject::connect(const std::string& event, HostEventHandler handler) {
    auto it = _events.find(event);
    // 0 stands for no connection here, as the event was never declared.
    if (it == _events.end()) return 0;
    return it->second->connect(std::move(handler));
}

void FakeHostObject::disconnect(const std::string& event, eng::ConnectionId id) {
    auto it = _events.find(event);
    if (it != _events.end()) it->second->disconnect(id);
}

}  // namespace lm::platform_testing
