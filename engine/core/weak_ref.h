// A handle to an Object by id that answers nullptr once the object is freed; it never dangles.
#pragma once

#include "engine/core/object_db.h"

namespace eng {

template <class T>
class WeakRef {
public:
    WeakRef() = default;
    explicit WeakRef(const T* object) : _id(object ? static_cast<const Object*>(object)->object_id() : 0) {}

    // The object while it lives (and is still a whole T), else nullptr.
    T* get() const { return ObjectDB::get_as<T>(_id); }
    bool is_alive() const { return get() != nullptr; }
    explicit operator bool() const { return is_alive(); }
    ObjectId id() const { return _id; }
    void reset() { _id = 0; }

    bool operator==(const WeakRef& other) const { return _id == other._id; }

private:
    ObjectId _id = 0;
};

}  // namespace eng
