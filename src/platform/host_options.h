// An options object handed to a host operation that reads plain fields and calls the game back (the
// leaderboard's "success" and "fail" listeners): each member is a value or a game callback, which the
// host reads as a property or calls as a method.
#pragma once

#include <map>
#include <string>

#include "engine/core/json_reader.h"
#include "platform/host_object.h"

namespace lm {

class HostOptions : public HostObject {
public:
    HostOptions() = default;
    // Every member of a dictionary as a plain field.
    explicit HostOptions(const eng::Json& fields);

    HostOptions& set(const std::string& key, HostValue value);

    bool has_method(const std::string& name) const override;
    bool has_event(const std::string&) const override { return false; }
    HostValue call(const std::string& method, const HostArgs& args = {}) override;
    HostValue get(const std::string& property) const override;
    eng::ConnectionId connect(const std::string&, HostEventHandler) override { return 0; }
    void disconnect(const std::string&, eng::ConnectionId) override {}

private:
    std::map<std::string, HostValue> _members;
};

}  // namespace lm
