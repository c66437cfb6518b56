/*
 * Keeps one map from id to live object, filled and emptied by Object's constructor and destructor.
 * It holds plain pointers and owns nothing.
 */
#include "engine/core/object_db.h"

#include <unordered_map>

namespace eng {

namespace {
struct Registry {
    // Starts at 1 because 0 names no object, and only counts up, so a stale id cannot find a newer
    // object.
    ObjectId next_id = 1;
    std::unordered_map<ObjectId, Object*> objects;
};

// Never destroyed, so objects that outlive static destruction still find it.
Registry& registry() {
    static Registry* r = new Registry;
    return *r;
}
}  // namespace

ObjectId ObjectDB::register_object(Object* object) {
    Registry& r = registry();
    const ObjectId id = r.next_id++;
    r.objects.emplace(id, object);
    return id;
}

void ObjectDB::unregister_object(ObjectId id) { registry().objects.erase(id); }

bool ObjectDB::is_alive(ObjectId id) { return id != 0 && registry().objects.count(id) != 0; }

Object* ObjectDB::get(ObjectId id) {
    if (id == 0) return nullptr;
    const auto& objects = registry().objects;
    auto it = objects.find(id);
    return it == objects.end() ? nullptr : it->second;
}

size_t ObjectDB::alive_count() { return registry().objects.size(); }

}  // namespace eng
