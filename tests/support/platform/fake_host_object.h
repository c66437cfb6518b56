// A scriptable host object for tests: operations, properties and events are declared with a small
// builder, every call is recorded, and the test fires events when the host would.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/signal.h"
#include "platform/host_object.h"

namespace lm::platform_testing {

class FakeHostObject : public HostObject {
public:
    using Method = std::function<HostValue(const HostArgs&)>;

    // Builder.
    FakeHostObject& method(const std::string& name, Method body = {});
    FakeHostObject& prop(const std::string& name, HostValue value);
    FakeHostObject& event(const std::string& name);
    void remove_method(const std::string& name) { _methods.erase(name); }
    void set_valid(bool valid) { _valid = valid; }

    // Fires an event to its listeners, as the host does.
    void emit(const std::string& name, const HostArgs& args = {});
    int listener_count(const std::string& event) const;

    // Calls made, by operation name in order, with their arguments.
    const std::vector<std::string>& calls() const { return _calls; }
    int call_count(const std::string& name) const;
    const HostArgs& last_args(const std::string& name) const;

    // HostObject.
    bool is_valid() const override { return _valid; }
    bool has_method(const std::string& name) const override { return _methods.count(name) != 0; }
    bool has_event(const std::string& name) const override { return _events.count(name) != 0; }
    HostValue call(const std::string& method, const HostArgs& args = {}) override;
    HostValue get(const std::string& property) const override;
    eng::ConnectionId connect(const std::string& event, HostEventHandler handler) override;
    void disconnect(const std::string& event, eng::ConnectionId id) override;

private:
    std::map<std::string, Method> _methods;
    std::map<std::string, HostValue> _props;
    std::map<std::string, std::unique_ptr<eng::Signal<const HostArgs&>>> _events;
    std::vector<std::string> _calls;
    std::map<std::string, HostArgs> _last_args;
    bool _valid = true;
};

}  // namespace lm::platform_testing
