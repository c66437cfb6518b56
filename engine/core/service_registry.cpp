/*
 * Keeps services in a vector in registration order and finds them by a linear scan on the name. An
 * entry's raw pointer answers lookups, while its owned pointer decides whether removal destroys
 * the service. Override swaps those pointers inside the existing entry, so a name keeps a single
 * entry and its place in the order.
 */
#include "engine/core/service_registry.h"

namespace eng {

ServiceRegistry::~ServiceRegistry() { clear(); }

ServiceRegistry& ServiceRegistry::main() {
    static ServiceRegistry* registry = new ServiceRegistry();  // never destroyed: services may outlive statics
    return *registry;
}

bool ServiceRegistry::add_external(const std::string& name, Service& service) {
    if (has(name)) return false;
    _entries.push_back(Entry{name, &service, nullptr});
    return true;
}

ServiceRegistry::Entry* ServiceRegistry::_find_entry(std::string_view name) {
    for (Entry& entry : _entries) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

Service* ServiceRegistry::get(std::string_view name) const {
    for (const Entry& entry : _entries) {
        if (entry.name == name) return entry.service;
    }
    return nullptr;
}

bool ServiceRegistry::remove(std::string_view name) {
    for (auto it = _entries.begin(); it != _entries.end(); ++it) {
        if (it->name != name) continue;
        // Unregister before destroying, so the dying service no longer finds itself.
        std::unique_ptr<Service> owned = std::move(it->owned);
        _entries.erase(it);
        owned.reset();
        return true;
    }
    return false;
}

void ServiceRegistry::clear() {
    while (!_entries.empty()) {
        // The entry is gone before its service is destroyed, so a destructor may call back into
        // the registry; whatever it registers is cleared by a later pass.
        std::unique_ptr<Service> owned = std::move(_entries.back().owned);
        _entries.pop_back();
        owned.reset();
    }
}

std::vector<std::string> ServiceRegistry::names() const {
    std::vector<std::string> out;
    out.reserve(_entries.size());
    for (const Entry& entry : _entries) out.push_back(entry.name);
    return out;
}

ServiceRegistry::Override::Override(ServiceRegistry& registry, const std::string& name, Service& service)
    : _registry(&registry), _name(name) {
    if (Entry* entry = registry._find_entry(name)) {
        _had_entry = true;
        _hidden = entry->service;
        // Ownership moves into the override, so calling remove() on the name meanwhile cannot
        // destroy the hidden service.
        _hidden_owned = std::move(entry->owned);
        entry->service = &service;
    } else {
        registry._entries.push_back(Entry{name, &service, nullptr});
    }
}

ServiceRegistry::Override::~Override() {
    Entry* entry = _registry->_find_entry(_name);
    if (!_had_entry) {
        if (entry) _registry->remove(_name);
        return;
    }
    if (entry) {
        // Holds a service registered under the name during the override; it is destroyed only
        // after the hidden one is back, so its destructor already finds that one.
        std::unique_ptr<Service> replaced = std::move(entry->owned);
        entry->service = _hidden;
        entry->owned = std::move(_hidden_owned);
        replaced.reset();
    } else {
        // The name was removed during the override, so the hidden service returns at the end of
        // the order and clear() reaches it first.
        _registry->_entries.push_back(Entry{_name, _hidden, std::move(_hidden_owned)});
    }
}

}  // namespace eng
