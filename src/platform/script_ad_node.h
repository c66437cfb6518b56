// A host page ad object wrapped as a scene-tree node, so that a script host's ad meets the contract
// the platform service expects of a host ad: "load", "show" and "destroy" operations and the events
// on_load, on_error and on_close. The node forwards the page object's onLoad/onError/onClose listeners
// while it is in the tree; handle() is the host object the bridges hand the platform service.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "engine/core/signal.h"
#include "platform/host_object_node.h"

namespace lm {

class ScriptAdNode : public HostObjectNode {
public:
    // The events as the platform service listens to them.
    static constexpr const char* EVENT_LOAD = "on_load";
    static constexpr const char* EVENT_ERROR = "on_error";
    static constexpr const char* EVENT_CLOSE = "on_close";

    // close_argument_count: what on_close passes on (the rewarded ad's close info, or nothing).
    ScriptAdNode(std::string name, std::shared_ptr<HostObject> page_ad, size_t close_argument_count);
    const char* class_name() const override { return "ScriptAdNode"; }

    void load();
    void show();
    void destroy();

    eng::Signal<const HostArgs&> on_load;
    eng::Signal<const HostArgs&> on_error;  // the host's one argument, unchanged
    eng::Signal<const HostArgs&> on_close;

    // A host object that stands for this node while it lives (the bridges return it).
    std::shared_ptr<HostObject> handle();

private:
    void _call_page(const char* method);
};

}  // namespace lm
