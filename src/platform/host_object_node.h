// A scene-tree node that stands for a host object (the Douyin SDK's root "tt", script ad wrappers):
// it holds the object and, while it is inside the tree, forwards the host events it was asked for as
// its own host_event signal, so nodes can listen to a host the way they listen to each other. Host
// page objects that take listeners through a pair of methods ("onLoad"/"offLoad") are forwarded the
// same way: subscribed when the node enters the tree, unsubscribed when it leaves or is freed.
#pragma once

#include <cstddef>
#include <functional>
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

    // Forwards a host page event: on entering the tree the node hands the object's subscribe method a
    // listener, and on leaving it hands the same listener to the unsubscribe method. The listener passes
    // on the first argument_count arguments of the host (missing ones as nothing) to handler, and is
    // inert once the node has left the tree or is gone, whatever the host still holds. Declare before
    // the node enters the tree.
    void forward_method_event(std::string subscribe_method, std::string unsubscribe_method, size_t argument_count,
                              std::function<void(const HostArgs&)> handler);
    // Method-style listeners subscribed right now (tests).
    size_t method_listener_count() const;

protected:
    void _enter_tree() override;
    void _exit_tree() override;

private:
    struct MethodEvent {
        std::string subscribe;
        std::string unsubscribe;
        size_t argument_count = 0;
        std::function<void(const HostArgs&)> handler;
        HostValue listener;  // the callback handed to the host while subscribed
        std::shared_ptr<bool> live;
    };

    void _unsubscribe();

    std::shared_ptr<HostObject> _object;
    std::vector<std::string> _forwarded;
    std::vector<std::pair<std::string, eng::ConnectionId>> _connections;
    std::vector<MethodEvent> _method_events;
    // Expires with the node, so an event already on its way never reaches a freed node.
    std::shared_ptr<char> _life = std::make_shared<char>(0);
};

}  // namespace lm
