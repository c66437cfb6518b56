// Base of everything that other code refers to by identity: a 64-bit id, assigned at construction and never
// reused, under which the object is registered while it lives (see ObjectDB, WeakRef).
#pragma once

#include <cstdint>

namespace eng {

using ObjectId = uint64_t;  // 0 names no object

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId object_id() const { return _id; }

    // Destroys the object now; the scheduler's deletion flush calls it. The default deletes a heap object;
    // classes owned some other way (a parent holding its children) override it to release through the owner.
    virtual void free_object();

private:
    ObjectId _id;
};

}  // namespace eng
