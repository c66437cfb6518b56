// The host object that stands for a script ad node: it answers "load", "show" and "destroy" and the
// three ad events by forwarding to the node while the node lives, and reads as torn down once it is
// freed. Its tree node is the wrapper, so the platform service releases it with the ad.
#pragma once

#include <string>

#include "engine/core/weak_ref.h"
#include "platform/host_object.h"

namespace lm {

class ScriptAdNode;

class ScriptAdHandle : public HostObject {
public:
    explicit ScriptAdHandle(ScriptAdNode& node);

    bool is_valid() const override { return _node.is_alive(); }
    bool has_method(const std::string& name) const override;
    bool has_event(const std::string& name) const override;
    HostValue call(const std::string& method, const HostArgs& args = {}) override;
    HostValue get(const std::string& property) const override;
    eng::ConnectionId connect(const std::string& event, HostEventHandler handler) override;
    void disconnect(const std::string& event, eng::ConnectionId id) override;
    eng::ObjectId tree_node_id() const override { return _node.id(); }

private:
    eng::WeakRef<ScriptAdNode> _node;
};

}  // namespace lm
