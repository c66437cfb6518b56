// What the platform services learn about the build they run in: Android, web, Windows or desktop, the
// host page's script objects, the native bindings, and the scene tree whose root holds host binding
// nodes and overlays. The system environment answers from the engine; on a Linux desktop build that
// is "desktop, not web, not Android, not Windows", with no host page objects and no native bindings.
// Tests hand the services an environment of their own.
#pragma once

#include <memory>
#include <string>

#include "platform/host_object.h"
#include "platform/native_singletons.h"
#include "platform/web_bridge.h"

namespace eng {
class SceneTree;
}

namespace lm {

class HostObjectNode;

class PlatformEnvironment {
public:
    virtual ~PlatformEnvironment() = default;

    // The environment of the running process.
    static PlatformEnvironment& system();

    // The build.
    virtual bool is_android_build() const;
    virtual bool is_web_build() const;
    virtual bool is_windows() const;
    virtual bool is_desktop_build() const;

    // Host objects.
    virtual const WebBridge& web_bridge() const;
    virtual NativeSingletons& native_singletons() const;
    // The tree the game runs in (nullptr before it exists).
    virtual eng::SceneTree* scene_tree() const;

    // A host binding node standing directly under the tree's root by this name (the Douyin SDK's
    // "tt"), or nullptr.
    HostObjectNode* root_host_node(const std::string& name) const;
    // Its host object, or nullptr.
    std::shared_ptr<HostObject> root_host_object(const std::string& name) const;
};

}  // namespace lm
