#include "platform/host_object_node.h"

namespace lm {

HostObjectNode::HostObjectNode(std::string name, std::shared_ptr<HostObject> object,
                               std::vector<std::string> forwarded_events)
    : eng::Node(std::move(name)), _object(std::move(object)), _forwarded(std::move(forwarded_events)) {}

HostObjectNode::~HostObjectNode() { _unsubscribe(); }

void HostObjectNode::_enter_tree() {
    if (!_object) return;
    for (const std::string& event : _forwarded) {
        if (!_object->has_event(event)) continue;
        std::weak_ptr<char> life = _life;
        const eng::ConnectionId id = _object->connect(event, [this, life, event](const HostArgs& args) {
            if (life.expired()) return;
            host_event.emit(event, args);
        });
        if (id != 0) _connections.emplace_back(event, id);
    }
}

void HostObjectNode::_exit_tree() { _unsubscribe(); }

void HostObjectNode::_unsubscribe() {
    if (_object) {
        for (const auto& [event, id] : _connections) _object->disconnect(event, id);
    }
    _connections.clear();
}

}  // namespace lm
