// The process-wide registry of global services: single instances registered once under their global
// name and found by that name with a presence check (a missing service answers nullptr). Tests install
// their own instance for a scope with Override. Game thread only.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace eng {

// Base of every global service; lookups cast from it to the type the caller asks for.
class Service {
public:
    Service() = default;
    virtual ~Service() = default;
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;
};

class ServiceRegistry {
public:
    ServiceRegistry() = default;
    ~ServiceRegistry();  // destroys owned services, newest first
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // The instance the game and its tools use.
    static ServiceRegistry& main();

    // Takes ownership and registers under `name`; a taken name (or no service) is refused with nullptr
    // and the service is destroyed.
    template <class T>
    T* add(const std::string& name, std::unique_ptr<T> service) {
        static_assert(std::is_base_of_v<Service, T>, "services derive from eng::Service");
        T* raw = service.get();
        if (!raw || has(name)) return nullptr;
        _entries.push_back(Entry{name, raw, std::unique_ptr<Service>(service.release())});
        return raw;
    }
    // Registers a service owned elsewhere; it must outlive its registration.
    bool add_external(const std::string& name, Service& service);

    // Presence check and lookup. A service of another type than asked answers nullptr too.
    Service* get(std::string_view name) const;
    bool has(std::string_view name) const { return get(name) != nullptr; }
    template <class T>
    T* find(std::string_view name) const {
        return dynamic_cast<T*>(get(name));
    }
    // By the type's own global name (T::SERVICE_NAME).
    template <class T>
    T* find() const {
        return find<T>(T::SERVICE_NAME);
    }

    // Unregisters (destroying an owned service); false when nothing had that name.
    bool remove(std::string_view name);
    void clear();  // newest first
    std::vector<std::string> names() const;  // in registration order

    // Puts `service` under `name` while alive, hiding whatever was registered there; the hidden entry
    // (owned or not) comes back unchanged when the override ends. Overrides end in reverse order.
    class Override {
    public:
        Override(ServiceRegistry& registry, const std::string& name, Service& service);
        ~Override();
        Override(const Override&) = delete;
        Override& operator=(const Override&) = delete;

    private:
        ServiceRegistry* _registry;
        std::string _name;
        Service* _hidden = nullptr;
        std::unique_ptr<Service> _hidden_owned;
        bool _had_entry = false;
    };

private:
    struct Entry {
        std::string name;
        Service* service = nullptr;
        std::unique_ptr<Service> owned;  // null for external services
    };
    Entry* _find_entry(std::string_view name);

    std::vector<Entry> _entries;
};

// Shorthand for the game's registry: the service of type T under its global name, or nullptr.
template <class T>
T* find_service() {
    return ServiceRegistry::main().find<T>();
}

}  // namespace eng
