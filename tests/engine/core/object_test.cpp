/*
 * Follows objects from construction to destruction through ObjectDB and WeakRef. Constructing an
 * Object makes its id known to the database and destroying it takes the id out again; a WeakRef
 * then answers null instead of a dangling pointer. The database is shared by the whole process, so
 * the tests compare with values taken at their start.
 */
#include "engine/core/object.h"
#include "engine/core/object_db.h"
#include "engine/core/weak_ref.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Two unrelated types with the same base, so that a typed lookup can find a live object and still
// refuse it.
struct Thing : eng::Object {};
struct OtherThing : eng::Object {};

TEST(ObjectIds, IdsAreNeverReusedAfterFree) {
    eng::ObjectId first = 0;
    {
        Thing t;
        first = t.object_id();
        EXPECT_NE(first, 0u);
        EXPECT_TRUE(eng::ObjectDB::is_alive(first));
        EXPECT_EQ(eng::ObjectDB::get(first), &t);
    }
    EXPECT_FALSE(eng::ObjectDB::is_alive(first));
    EXPECT_EQ(eng::ObjectDB::get(first), nullptr);
    // A new object at the same address still gets a new id.
    for (int i = 0; i < 8; ++i) {
        Thing t;
        // Ids must grow, not merely differ, even though each pass destroys its object before the
        // next is made.
        EXPECT_GT(t.object_id(), first);
    }
    EXPECT_FALSE(eng::ObjectDB::is_alive(0));
}

TEST(ObjectIds, AliveCountFollowsLifetimes) {
    // Other objects may already be alive, so only the difference counts.
    const size_t before = eng::ObjectDB::alive_count();
    auto a = std::make_unique<Thing>();
    auto b = std::make_unique<OtherThing>();
    EXPECT_EQ(eng::ObjectDB::alive_count(), before + 2);
    a.reset();
    EXPECT_EQ(eng::ObjectDB::alive_count(), before + 1);
}

TEST(WeakRef, ReportsFreedObjectAndChecksType) {
    auto t = std::make_unique<Thing>();
    eng::WeakRef<Thing> ref(t.get());
    eng::WeakRef<eng::Object> base_ref(t.get());
    EXPECT_EQ(ref.get(), t.get());
    EXPECT_TRUE(ref);
    // The object is alive here, so null can come only from the type check.
    EXPECT_EQ(eng::ObjectDB::get_as<OtherThing>(t->object_id()), nullptr);
    t.reset();
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_FALSE(ref);
    EXPECT_EQ(base_ref.get(), nullptr);
    EXPECT_NE(ref.id(), 0u);  // the id stays for logs and cache keys

    eng::WeakRef<Thing> empty;
    EXPECT_EQ(empty.get(), nullptr);
    eng::WeakRef<Thing> from_null(nullptr);
    EXPECT_EQ(from_null.id(), 0u);
}

}  // namespace
