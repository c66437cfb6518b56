/*
 * Ties an object's ObjectDB entry to the lifetime of its Object base.
 */
#include "engine/core/object.h"

#include "engine/core/object_db.h"

namespace eng {

Object::Object() : _id(ObjectDB::register_object(this)) {}

Object::~Object() { ObjectDB::unregister_object(_id); }

void Object::free_object() { delete this; }

}  // namespace eng
