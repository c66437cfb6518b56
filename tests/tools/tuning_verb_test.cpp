/*
 * Runs the command line tool's "tuning" verb and compares its exit code, standard output and
 * standard error with the tuning record built in the test. Settings reach the tool through a
 * config path or a data root, with temporary directories holding the written files. A missing or
 * malformed config still ends with exit code 0 and the defaults, while wrong arguments end with 2.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/stone_value_tuning.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;
using testing_support::TempDir;

const std::string SHIPPED = testing_support::source_dir() + "/config/stone_value_config.json";

// Matches the tool's output byte for byte, including the two-space indent and the final newline.
std::string defaults_text() { return lm::StoneValueTuning::default_tuning().to_json().dump(2) + "\n"; }

TEST(TuningVerb, ShippedFileAndNoFilePrintTheSameRecord) {
    TempDir empty_root;
    std::string plain, shipped, missing, rootless, err;
    ASSERT_EQ(run_tool({"tuning"}, &plain, &err), 0) << err;
    ASSERT_EQ(run_tool({"tuning", "--config", SHIPPED}, &shipped, &err), 0) << err;
    ASSERT_EQ(run_tool({"tuning", "--config", empty_root.file("none.json")}, &missing, &err), 0) << err;
    ASSERT_EQ(run_tool({"--data-root", empty_root.path(), "tuning"}, &rootless, &err), 0) << err;

    EXPECT_EQ(plain, defaults_text());
    EXPECT_EQ(shipped, plain);
    EXPECT_EQ(missing, plain);
    EXPECT_EQ(rootless, plain);

    const eng::Json record = eng::JsonReader::parse(plain);
    ASSERT_TRUE(record.is_object());
    // Adding or removing a tuning field changes this count, and the first key pins where the
    // record starts.
    EXPECT_EQ(record.size(), 136u);
    EXPECT_EQ(record.begin().key(), "seed_water_presence_chance");
}

TEST(TuningVerb, MalformedFileWarnsOnStderrAndPrintsDefaults) {
    TempDir dir;
    dir.write("broken.json", "{\"generation\": [");
    std::string out, err;
    ASSERT_EQ(run_tool({"tuning", "--config", dir.file("broken.json")}, &out, &err), 0);
    EXPECT_EQ(out, defaults_text());
    EXPECT_NE(err.find("[StoneValueConfig] Invalid JSON config: " + dir.file("broken.json")), std::string::npos) << err;
}

TEST(TuningVerb, ConfiguredValuesAreAppliedAndBounded) {
    TempDir dir;
    // Both values lie out of range: the divisor 0 is raised to 0.001 and the count 25 is cut to
    // 20, without a warning.
    dir.write("tuning.json", R"({"risk": {"risk_avg_divisor": 0}, "generation": {"crack_max_count": 25}})");
    std::string out, err;
    ASSERT_EQ(run_tool({"tuning", "--config=" + dir.file("tuning.json")}, &out, &err), 0) << err;
    const eng::Json record = eng::JsonReader::parse(out);
    ASSERT_TRUE(record.is_object()) << out;
    EXPECT_EQ(record["risk_avg_divisor"], 0.001);
    EXPECT_EQ(record["crack_max_count"], 20);
    EXPECT_EQ(err, "");
}

TEST(TuningVerb, BadArgumentsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"tuning", "--config"}, {"tuning", "--verbose"}, {"tuning", "extra"}};
    for (const auto& args : cases) {
        std::string out;
        EXPECT_EQ(run_tool(args, &out), 2) << args.back();
        // Nothing may reach standard output, so a caller cannot take an error for a record.
        EXPECT_EQ(out, "") << args.back();
    }
}

}  // namespace
