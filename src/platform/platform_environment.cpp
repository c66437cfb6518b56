/*
 * Answers the build questions from the engine and finds host nodes under the root of the current
 * scene tree. Both root lookups go through the virtual scene_tree(), so an environment that
 * overrides it redirects them as well.
 */
#include "platform/platform_environment.h"

#include "engine/platform/os.h"
#include "engine/ui/scene_tree.h"
#include "platform/host_object_node.h"

namespace lm {

PlatformEnvironment& PlatformEnvironment::system() {
    static PlatformEnvironment environment;
    return environment;
}

bool PlatformEnvironment::is_android_build() const { return eng::OS::is_android_build(); }
bool PlatformEnvironment::is_web_build() const { return eng::OS::is_web_build(); }
bool PlatformEnvironment::is_windows() const { return eng::OS::is_windows(); }
bool PlatformEnvironment::is_desktop_build() const { return eng::OS::is_desktop_build(); }

const WebBridge& PlatformEnvironment::web_bridge() const {
    // Static, so that the returned reference stays valid after the call.
    static const WebBridge none;
    return none;
}

NativeSingletons& PlatformEnvironment::native_singletons() const { return NativeSingletons::main(); }

eng::SceneTree* PlatformEnvironment::scene_tree() const { return eng::SceneTree::current(); }

HostObjectNode* PlatformEnvironment::root_host_node(const std::string& name) const {
    eng::SceneTree* tree = scene_tree();
    if (!tree || !tree->root()) return nullptr;
    // The cast yields nullptr both for a missing child and for one that is not a host node.
    return dynamic_cast<HostObjectNode*>(tree->root()->find_child(name));
}

std::shared_ptr<HostObject> PlatformEnvironment::root_host_object(const std::string& name) const {
    const HostObjectNode* node = root_host_node(name);
    if (!node) return nullptr;
    const std::shared_ptr<HostObject>& object = node->host_object();
    // An object that reports itself invalid is answered as none.
    return object && object->is_valid() ? object : nullptr;
}

}  // namespace lm
