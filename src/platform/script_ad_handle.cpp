/*
 * Translates calls and events named by strings into the methods and signals of a script ad node.
 * The node is held weakly and looked up again at each use, so once it is freed the handle offers
 * no methods or events and its calls do nothing.
 */
#include "platform/script_ad_handle.h"

#include "platform/script_ad_node.h"

namespace lm {

namespace {

// The pointer leads into the node, so use it at once and don't store it. Null means a dead node or
// an unknown event.
eng::Signal<const HostArgs&>* event_signal(ScriptAdNode* node, const std::string& event) {
    if (!node) return nullptr;
    if (event == ScriptAdNode::EVENT_LOAD) return &node->on_load;
    if (event == ScriptAdNode::EVENT_ERROR) return &node->on_error;
    if (event == ScriptAdNode::EVENT_CLOSE) return &node->on_close;
    return nullptr;
}

}  // namespace

ScriptAdHandle::ScriptAdHandle(ScriptAdNode& node) : _node(&node) {}

bool ScriptAdHandle::has_method(const std::string& name) const {
    return _node.is_alive() && (name == "load" || name == "show" || name == "destroy");
}

bool ScriptAdHandle::has_event(const std::string& name) const { return event_signal(_node.get(), name) != nullptr; }

// Arguments are ignored and the answer is empty in every case, so a caller learns from has_method,
// not from here, whether a name is known.
HostValue ScriptAdHandle::call(const std::string& method, const HostArgs&) {
    ScriptAdNode* node = _node.get();
    if (!node) return HostValue();
    if (method == "load") node->load();
    if (method == "show") node->show();
    if (method == "destroy") node->destroy();
    return HostValue();
}

HostValue ScriptAdHandle::get(const std::string&) const { return HostValue(); }

eng::ConnectionId ScriptAdHandle::connect(const std::string& event, HostEventHandler handler) {
    eng::Signal<const HostArgs&>* signal = event_signal(_node.get(), event);
    return signal ? signal->connect(std::move(handler)) : 0;
}

// A freed node took its signals along, so there is nothing left to disconnect.
void ScriptAdHandle::disconnect(const std::string& event, eng::ConnectionId id) {
    if (eng::Signal<const HostArgs&>* signal = event_signal(_node.get(), event)) signal->disconnect(id);
}

}  // namespace lm
