// An object that lives on the host's side (an ad, the SDK root, a storefront binding, a host page
// interface): the game tests a member before it uses it, calls operations by name, reads properties
// and listens to events. Every lookup of a missing member answers nothing; nothing here raises.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/signal.h"
#include "platform/host_value.h"

namespace lm {

using HostEventHandler = std::function<void(const HostArgs&)>;

class HostObject {
public:
    virtual ~HostObject() = default;

    // False once the host has torn the object down.
    virtual bool is_valid() const { return true; }

    // Members.
    virtual bool has_method(const std::string& name) const = 0;
    virtual bool has_event(const std::string& name) const = 0;
    virtual HostValue call(const std::string& method, const HostArgs& args = {}) = 0;
    virtual HostValue get(const std::string& property) const = 0;
    // An operation, or a property that holds something.
    bool has(const std::string& member) const { return has_method(member) || !get(member).is_nil(); }

    // Events; connect answers 0 when the object has no such event.
    virtual eng::ConnectionId connect(const std::string& event, HostEventHandler handler) = 0;
    virtual void disconnect(const std::string& event, eng::ConnectionId id) = 0;

    // The scene-tree node that stands for this object (script wrappers), 0 when none; it is released at
    // the end of the frame when the object is destroyed.
    virtual eng::ObjectId tree_node_id() const { return 0; }
};

}  // namespace lm
