/*
 * Passes the page ad's listeners on as signals, and sends load, show and destroy the other way
 * through _call_page.
 */
#include "platform/script_ad_node.h"

#include "platform/script_ad_handle.h"

namespace lm {

ScriptAdNode::ScriptAdNode(std::string name, std::shared_ptr<HostObject> page_ad, size_t close_argument_count)
    : HostObjectNode(std::move(name), std::move(page_ad)) {
    forward_method_event("onLoad", "offLoad", 0, [this](const HostArgs& args) { on_load.emit(args); });
    forward_method_event("onError", "offError", 1, [this](const HostArgs& args) { on_error.emit(args); });
    forward_method_event("onClose", "offClose", close_argument_count,
                         [this](const HostArgs& args) { on_close.emit(args); });
}

// A page object that is missing, invalid or without the method turns the operation into a no-op,
// and on_error is not emitted for it.
void ScriptAdNode::_call_page(const char* method) {
    const std::shared_ptr<HostObject>& page = host_object();
    if (page && page->is_valid() && page->has_method(method)) page->call(method);
}

void ScriptAdNode::load() { _call_page("load"); }
void ScriptAdNode::show() { _call_page("show"); }
void ScriptAdNode::destroy() { _call_page("destroy"); }

// Each call makes a new handle, and none of them keeps the node alive.
std::shared_ptr<HostObject> ScriptAdNode::handle() { return std::make_shared<ScriptAdHandle>(*this); }

}  // namespace lm
