/*
 * Bridges a host object's events to the scene tree. Entering the tree opens two kinds of
 * subscription: connections kept by id for named events, re-emitted through host_event, and
 * listener callbacks handed to the object's subscribe methods. Leaving the tree and destruction
 * both run _unsubscribe, which empties that state, so a second run finds nothing to undo and a
 * later entry can subscribe afresh.
 */
#include "platform/host_object_node.h"

#include <algorithm>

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
        // An id of 0 means no connection was made, so there is nothing to disconnect later.
        if (id != 0) _connections.emplace_back(event, id);
    }
    for (MethodEvent& forwarded : _method_events) {
        // A listener that is still set means this entry is already subscribed, so it is not handed
        // over twice.
        if (forwarded.listener.is_callback() || !_object->has_method(forwarded.subscribe)) continue;
        forwarded.live = std::make_shared<bool>(true);
        std::weak_ptr<bool> live = forwarded.live;
        const size_t count = forwarded.argument_count;
        std::function<void(const HostArgs&)> handler = forwarded.handler;
        forwarded.listener = HostValue(HostCallback([live, count, handler](const HostArgs& args) -> HostValue {
            const std::shared_ptr<bool> alive = live.lock();
            if (!alive || !*alive) return HostValue();
            // With count 2, three host arguments are cut to the first two and a single one is
            // padded with a nil HostValue, so handler can index below count without checking.
            HostArgs passed(args.begin(), args.begin() + static_cast<std::ptrdiff_t>(std::min(count, args.size())));
            passed.resize(count);
            handler(passed);
            return HostValue();
        }));
        _object->call(forwarded.subscribe, {forwarded.listener});
    }
}

void HostObjectNode::forward_method_event(std::string subscribe_method, std::string unsubscribe_method,
                                          size_t argument_count, std::function<void(const HostArgs&)> handler) {
    MethodEvent forwarded;
    forwarded.subscribe = std::move(subscribe_method);
    forwarded.unsubscribe = std::move(unsubscribe_method);
    forwarded.argument_count = argument_count;
    forwarded.handler = std::move(handler);
    _method_events.push_back(std::move(forwarded));
}

size_t HostObjectNode::method_listener_count() const {
    size_t count = 0;
    for (const MethodEvent& forwarded : _method_events) count += forwarded.listener.is_callback() ? 1 : 0;
    return count;
}

void HostObjectNode::_exit_tree() { _unsubscribe(); }

void HostObjectNode::_unsubscribe() {
    if (_object) {
        for (const auto& [event, id] : _connections) _object->disconnect(event, id);
    }
    _connections.clear();
    for (MethodEvent& forwarded : _method_events) {
        if (!forwarded.listener.is_callback()) continue;
        // Goes false before the unsubscribe call, so a host that fires the listener during that
        // call, or keeps it afterwards, gets nothing back and handler does not run.
        if (forwarded.live) *forwarded.live = false;
        if (_object && _object->has_method(forwarded.unsubscribe)) {
            _object->call(forwarded.unsubscribe, {forwarded.listener});
        }
        forwarded.listener = HostValue();
        forwarded.live.reset();
    }
}

}  // namespace lm
