// A scene-tree node that stands for a host object (the Douyin SDK's root "tt", script ad wrappers):
// it holds the object and, while it is inside the tree, forwards the host events it was asked for as
// its own host_event signal, so nodes can listen to a host the way they listen to each other.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/signal.h"
#include "engine/ui/node.h"
#include "platform/host_object.h"

namespace lm {

class HostObjectNode : public eng::Node {
public:
    HostObjectNode(std::string name, std::shared_ptr<HostObject> object,
                   std::vector<std::string> forwarded_events = {});
    ~HostObjectNode() override;
    const char* class_name() const override { return "HostObjectNode"; }

    const std::shared_ptr<HostObject>& host_object() const { return _object; }

    // (event name, its arguments) for each forwarded event the object emits while the node is in the tree.
    eng::Signal<const std::string&, const HostArgs&> host_event;

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    void _unsubscribe();

    std::shared_ptr<HostObject> _object;
    std::vector<std::string> _forwarded;
    std::vector<std::pair<std::string, eng::ConnectionId>> _connections;
    // Expires with the node, so an event already on its way never reaches a freed node.
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace lm
