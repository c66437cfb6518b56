/*
 * Holds host objects by name in a map; the main registry is built on first use, and looking up an
 * unknown name adds no entry.
 */
#include "platform/native_singletons.h"

namespace lm {

NativeSingletons& NativeSingletons::main() {
    static NativeSingletons registry;
    return registry;
}

std::shared_ptr<HostObject> NativeSingletons::get_singleton(const std::string& name) const {
    auto it = _objects.find(name);
    return it == _objects.end() ? nullptr : it->second;
}

void NativeSingletons::register_singleton(const std::string& name, std::shared_ptr<HostObject> object) {
    _objects[name] = std::move(object);
}

}  // namespace lm
