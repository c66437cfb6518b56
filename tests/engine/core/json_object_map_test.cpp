#include "engine/core/json_object_map.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "engine/core/random_stream.h"

namespace {

using eng::Json;

// Adds, replaces and erases keys at random on both sides of the index size and checks every answer
// against a plain list kept in insertion order.
TEST(JsonObjectMap, RandomChangesAgreeWithAListInInsertionOrder) {
    eng::RandomStream rng(int64_t{20240611});
    Json object = Json::object();
    std::vector<std::pair<std::string, int64_t>> model;
    const auto model_find = [&](const std::string& key) {
        for (size_t i = 0; i < model.size(); ++i)
            if (model[i].first == key) return static_cast<int64_t>(i);
        return int64_t{-1};
    };
    for (int step = 0; step < 4000; ++step) {
        // Few distinct keys early on, many later: the object shrinks below the index size and grows past it.
        const int64_t span = step < 2000 ? 20 : 400;
        const std::string key = "k" + std::to_string(rng.next_int(0, span));
        const int64_t action = rng.next_int(0, 9);
        const int64_t at = model_find(key);
        if (action < 6) {
            object[key] = step;
            if (at < 0) {
                model.emplace_back(key, step);
            } else {
                model[static_cast<size_t>(at)].second = step;
            }
        } else {
            EXPECT_EQ(object.erase(key), at < 0 ? 0u : 1u);
            if (at >= 0) model.erase(model.begin() + at);
        }
        ASSERT_EQ(object.size(), model.size()) << step;
        if (step % 97 == 0) {
            size_t i = 0;
            for (auto it = object.begin(); it != object.end(); ++it, ++i) {
                ASSERT_EQ(it.key(), model[i].first) << step;
                ASSERT_EQ(it.value(), model[i].second) << step;
            }
            for (int64_t probe = 0; probe <= span; ++probe) {
                const std::string name = "k" + std::to_string(probe);
                ASSERT_EQ(object.contains(name), model_find(name) >= 0) << name;
            }
        }
    }
    // Copies and moves keep order and lookups.
    Json copy = object;
    const Json moved = std::move(copy);
    EXPECT_EQ(moved, object);
    for (const auto& [key, value] : model) EXPECT_EQ(moved.at(key), value);
}

}  // namespace
