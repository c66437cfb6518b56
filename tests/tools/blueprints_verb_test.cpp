/*
 * Runs the blueprints verb on the shipped catalogue and on small data roots written by the test,
 * and checks the JSON on stdout against the notes on stderr. Clean data leaves stderr empty, while
 * corrected or absent data is reported there.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/json_reader.h"
#include "support/test_support.h"
#include "systems/runtime/game_config.h"

namespace {

using testing_support::run_tool;
using testing_support::TempDir;

TEST(BlueprintsVerb, PrintsTheShippedCatalogueInIdOrder) {
    std::string out, err;
    ASSERT_EQ(run_tool({"blueprints"}, &out, &err), 0) << err;
    const eng::Json catalogue = eng::JsonReader::parse(out);
    ASSERT_TRUE(catalogue.is_object()) << out.substr(0, 200);
    EXPECT_EQ(catalogue["unity_world_to_uv"], 0.16);
    const eng::Json& list = catalogue["blueprints"];
    ASSERT_EQ(list.size(), 6u);
    for (size_t i = 0; i < list.size(); ++i) {
        // The position doubles as the id, which is also what lets the next line index
        // JEWELRY_NAMES by it.
        EXPECT_EQ(list[i]["id"], i);
        EXPECT_EQ(list[i]["name"], lm::GameConfig::JEWELRY_NAMES[i]);
        EXPECT_EQ(list[i]["sampled_points"].size(), list[i]["unity_sampled_point_count"].get<size_t>());
    }
    EXPECT_EQ(list[4]["collider"]["type"], "circle");
    EXPECT_EQ(list[0]["collider"]["paths"].size(), 2u);  // the bangle's hole
    EXPECT_EQ(err, "");
}

TEST(BlueprintsVerb, CorrectedEntriesAndMissingCatalogue) {
    TempDir root;
    root.write("config/craft_blueprints.json",
               R"({"blueprints": [{"id": 1, "name": "b", "min_scale": 2, "max_scale": 1}, {"id": 0, "name": "a"}]})");
    std::string out, err;
    ASSERT_EQ(run_tool({"--data-root", root.path(), "blueprints"}, &out, &err), 0) << err;
    const eng::Json catalogue = eng::JsonReader::parse(out);
    ASSERT_EQ(catalogue["blueprints"].size(), 2u);
    // The file lists id 1 before id 0, so finding "a" first shows that the output is sorted by id.
    EXPECT_EQ(catalogue["blueprints"][0]["name"], "a");
    // The entry gave min 2 and max 1; the two are exchanged, so min becomes 1, and the run still
    // exits with 0.
    EXPECT_EQ(catalogue["blueprints"][1]["min_scale"], 1.0);
    EXPECT_NE(err.find("swapped"), std::string::npos) << err;

    TempDir empty;
    ASSERT_EQ(run_tool({"--data-root", empty.path(), "blueprints"}, &out, &err), 1);
    // Even the failing run prints a JSON object with an empty list, so its stdout can still be
    // parsed.
    EXPECT_EQ(eng::JsonReader::parse(out)["blueprints"].size(), 0u);
    EXPECT_NE(err.find("[CraftBlueprintLibrary] Missing config: "), std::string::npos) << err;
    EXPECT_EQ(run_tool({"blueprints", "extra"}, &out), 2);
}

}  // namespace
