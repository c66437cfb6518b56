/*
 * Checks that ServiceRegistry finds services by name and type, lets a scoped Override stand in for
 * one, and destroys what it owns newest first. A service handed to add as a unique_ptr belongs to
 * the registry, while one given to add_external or Override by reference stays with the caller and
 * must outlive its use there.
 */
#include "engine/core/service_registry.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

struct Audio : eng::Service {
    // find<Audio>() without an argument looks under this name, so it has to match the one passed
    // to add.
    static constexpr const char* SERVICE_NAME = "Audio";
    virtual std::string who() const { return "real"; }
};
struct FakeAudio : Audio {
    std::string who() const override { return "fake"; }
};
// Has no SERVICE_NAME, so a lookup must give the name explicitly.
struct Other : eng::Service {};

// Notes its name in a shared list when destroyed.
struct Noisy : eng::Service {
    Noisy(std::string n, std::vector<std::string>& log) : name(std::move(n)), out(log) {}
    ~Noisy() override { out.push_back(name); }
    std::string name;
    std::vector<std::string>& out;
};

TEST(ServiceRegistry, FindsByNameAndTypeWithAPresenceCheck) {
    eng::ServiceRegistry registry;
    EXPECT_EQ(registry.find<Audio>(), nullptr);
    Audio* audio = registry.add("Audio", std::make_unique<Audio>());
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(registry.find<Audio>(), audio);
    EXPECT_TRUE(registry.has("Audio"));
    EXPECT_EQ(registry.find<Other>("Audio"), nullptr);  // registered, but not of that type
    EXPECT_EQ(registry.add("Audio", std::make_unique<Audio>()), nullptr);  // one instance per name
    EXPECT_EQ(registry.find<Audio>(), audio);
    EXPECT_TRUE(registry.remove("Audio"));
    EXPECT_FALSE(registry.has("Audio"));
    EXPECT_FALSE(registry.remove("Audio"));
}

TEST(ServiceRegistry, OverrideHidesTheInstanceAndGivesItBack) {
    eng::ServiceRegistry registry;
    registry.add("Audio", std::make_unique<Audio>());
    FakeAudio fake;
    {
        // The end of the scope gives back whatever was visible before, so nested overrides must
        // unwind in reverse order, as the blocks here do.
        eng::ServiceRegistry::Override over(registry, "Audio", fake);
        EXPECT_EQ(registry.find<Audio>()->who(), "fake");
        FakeAudio inner;
        {
            eng::ServiceRegistry::Override nested(registry, "Audio", inner);
            EXPECT_EQ(registry.find<Audio>(), &inner);
        }
        EXPECT_EQ(registry.find<Audio>(), &fake);
    }
    EXPECT_EQ(registry.find<Audio>()->who(), "real");
    {
        // Nothing is registered under this name, so the end of the scope has to leave the name
        // absent again.
        eng::ServiceRegistry::Override over(registry, "Missing", fake);
        EXPECT_EQ(registry.find<Audio>("Missing"), &fake);
    }
    EXPECT_FALSE(registry.has("Missing"));
}

TEST(ServiceRegistry, KeepsRegistrationOrderAndDestroysNewestFirst) {
    std::vector<std::string> destroyed;
    {
        eng::ServiceRegistry registry;
        registry.add("A", std::make_unique<Noisy>("A", destroyed));
        registry.add("B", std::make_unique<Noisy>("B", destroyed));
        // Lives on the stack, so clear() may only forget it. Its own destructor adds "C" when the
        // scope ends.
        Noisy external("C", destroyed);
        registry.add_external("C", external);
        EXPECT_EQ(registry.names(), (std::vector<std::string>{"A", "B", "C"}));
        registry.clear();
        EXPECT_EQ(destroyed, (std::vector<std::string>{"B", "A"}));  // the external one is not ours
        EXPECT_TRUE(registry.names().empty());
    }
    EXPECT_EQ(destroyed, (std::vector<std::string>{"B", "A", "C"}));
}

}  // namespace
