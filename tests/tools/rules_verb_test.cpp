/*
 * Runs the "rules" verb against different data roots and checks the rule tables it prints as JSON.
 * An empty root must give the built-in tables, a partly configured one its own values on top of
 * them, and the source tree must load without a message. A broken config file costs only a warning
 * on the error stream, while wrong arguments exit with 2.
 */
#include <gtest/gtest.h>

#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using eng::Json;
using testing_support::run_tool;
using testing_support::TempDir;

// Output that is not an object becomes an empty one, so it shows up as missing tables in the key
// list.
Json parse_object(const std::string& text) {
    Json j = eng::JsonReader::parse(text);
    return j.is_object() ? j : Json::object();
}

TEST(RulesVerb, EmptyDataRootPrintsTheBuiltInTables) {
    TempDir root;
    root.write("config/.keep", "");
    std::string out, err;
    ASSERT_EQ(run_tool({"--data-root", root.path(), "rules"}, &out, &err), 0) << err;
    const Json j = parse_object(out);
    // The keys are compared in printed order, which is not alphabetical, so moving a table in the
    // output fails here too.
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"economy", "fields", "items", "monetization", "permanent", "meta"}));
    EXPECT_EQ(j["economy"]["run"]["max_days"], 12);
    EXPECT_EQ(j["economy"]["rent"]["by_day"].size(), 12u);
    const Json& field = j["fields"]["fields"][0];
    EXPECT_EQ(field["record"]["name"], "老街口");
    // The effective values are those in force on this field: 6 days here, against 12 in the
    // general economy table above.
    EXPECT_EQ(field["effective"]["max_days"], 6);
    EXPECT_EQ(field["effective"]["initial_cash"], 3666);
    EXPECT_EQ(j["items"]["items"].size(), 8u);
    EXPECT_EQ(j["items"]["items"][0]["level_prices"], Json::parse("[360, 522, 757]"));
    EXPECT_EQ(j["items"]["effects"]["supplier_contract"]["crack_presence_discount_by_level"].size(), 10u);
    EXPECT_EQ(j["monetization"]["rewarded"]["shop_refresh"]["enabled"], false);
    EXPECT_EQ(j["monetization"]["rewarded"].size(), 10u);
    EXPECT_EQ(j["permanent"]["field"]["id"], "permanent_stall");
    EXPECT_EQ(j["meta"]["tiers"].size(), 5u);
    EXPECT_EQ(err, "");
}

TEST(RulesVerb, ConfiguredFilesShowThroughAndABadFileOnlyWarns) {
    TempDir root;
    root.write("config/economy_config.json", R"({"run": {"max_days": 400, "initial_cash": 50}})");
    root.write("config/item_config.json", "{broken");
    root.write("config/monetization_config.json", R"({"rewarded_ads": {"extra_spot": {"enabled": true}}})");
    std::string out, err;
    ASSERT_EQ(run_tool({"--data-root", root.path(), "rules"}, &out, &err), 0) << err;
    const Json j = parse_object(out);
    // The configured 400 days are cut to 365, while the 50 in cash is taken as written.
    EXPECT_EQ(j["economy"]["run"]["max_days"], 365);
    EXPECT_EQ(j["economy"]["run"]["initial_cash"], 50);
    // The broken item file leaves the built-in table in use, with the same eight items as under an
    // empty root.
    EXPECT_EQ(j["items"]["items"].size(), 8u);
    EXPECT_EQ(j["monetization"]["rewarded"]["extra_spot"]["enabled"], true);
    EXPECT_NE(err.find("[ItemConfig] Invalid JSON config: "), std::string::npos) << err;
}

TEST(RulesVerb, ShippedConfigLoadsQuietlyAndArgumentsAreRefused) {
    std::string out, err;
    ASSERT_EQ(run_tool({"--data-root", testing_support::source_dir(), "rules"}, &out, &err), 0) << err;
    EXPECT_EQ(err, "");
    EXPECT_EQ(parse_object(out)["fields"]["fields"][0]["record"]["id"], "old_street");
    // The strings still hold the tables of the first call, so the empty output expected next also
    // relies on run_tool replacing their content.
    EXPECT_EQ(run_tool({"rules", "--json"}, &out, &err), 2);
    EXPECT_EQ(out, "");
}

}  // namespace
