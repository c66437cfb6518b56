// Registry of live objects by id: answers whether an id is alive and which object it names.
// Game thread only. An object counts as alive until its Object base is destroyed.
#pragma once

#include <cstddef>

#include "engine/core/object.h"

namespace eng {

class ObjectDB {
public:
    static bool is_alive(ObjectId id);
    static Object* get(ObjectId id);  // nullptr when freed or never made
    template <class T>
    static T* get_as(ObjectId id) {
        return dynamic_cast<T*>(get(id));
    }
    static size_t alive_count();

private:
    friend class Object;
    static ObjectId register_object(Object* object);
    static void unregister_object(ObjectId id);
};

}  // namespace eng
