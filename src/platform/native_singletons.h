// The native objects that platform bindings register with the engine by name (the storefront's
// "Steam", the Android SDK bridges). A build without such bindings, like the Linux desktop build, has
// none registered, so every lookup finds nothing. Game thread only.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "platform/host_object.h"

namespace lm {

class NativeSingletons {
public:
    // The registry the game's own bindings would fill.
    static NativeSingletons& main();

    bool has_singleton(const std::string& name) const { return _objects.count(name) != 0; }
    // The object registered under name; nullptr when none (or when a binding registered an empty one).
    std::shared_ptr<HostObject> get_singleton(const std::string& name) const;
    // A later registration under the same name replaces the earlier one.
    void register_singleton(const std::string& name, std::shared_ptr<HostObject> object);
    void unregister_singleton(const std::string& name) { _objects.erase(name); }

private:
    std::map<std::string, std::shared_ptr<HostObject>> _objects;
};

}  // namespace lm
