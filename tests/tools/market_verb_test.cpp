/*
 * Runs the market verb with the generator as its source and checks that the listing repeats and
 * that its stones keep their order and value rules. The tests go through one helper for good runs,
 * while bad command lines are run directly because they must fail.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;

// The generator's market on its built-in field rules, whatever stone pack is shipped.
std::string market(const std::vector<std::string>& extra = {}) {
    // The source is fixed so that a shipped pack cannot change the expected stones.
    std::vector<std::string> args = {"market", "--seed", "230521", "--day", "1", "--source", "generator"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out, err;
    EXPECT_EQ(run_tool(args, &out, &err), 0) << err;
    EXPECT_NE(err.find("[market] "), std::string::npos) << err;
    return out;
}

TEST(MarketVerb, SameSeedGivesTheSameListingInTwoProcessesAndWithEveryBudget) {
    const std::string first = market();
    EXPECT_EQ(market(), first);
    // The budget may only change how the work is spread, so the whole text must match the
    // unbudgeted listing.
    for (const char* budget : {"0", "1", "8"}) EXPECT_EQ(market({"--budget-ms", budget}), first) << budget;
    // Guards against a listing that is constant, which would pass the equality checks above.
    EXPECT_NE(market({"--supplier", "3"}), first);
}

TEST(MarketVerb, ListsStonesInMarketOrderWithOneFeaturedBaseStone) {
    const eng::Json list = eng::JsonReader::parse(market({"--field", "old_street"}));
    ASSERT_TRUE(list.is_array());
    ASSERT_TRUE(list.size() == 5 || list.size() == 6) << list.size();
    // The last two slots are not base stones: five stones leave slots 0 to 2 and six leave 0 to 3
    // for the featured one.
    const size_t base = list.size() == 5 ? 3 : 4;
    int64_t featured = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        const eng::Json& s = list[i];
        for (const char* key : {"seed", "variant_index", "price", "display_name", "market_badge_text", "color_profile_id"}) {
            EXPECT_TRUE(s.contains(key)) << key;
        }
        EXPECT_EQ(s["slot"], i);
        // The variant follows from the stone's own seed, not the market's: a seed of 70 gives 70 -
        // 64 = 6.
        EXPECT_EQ(s["variant_index"].get<int64_t>(), s["seed"].get<int64_t>() % 32);
        EXPECT_GE(s["price"].get<int64_t>(), 1);
        if (s["market_badge_text"] == "渠道优选") {
            ++featured;
            EXPECT_LT(i, base);
        }
    }
    EXPECT_EQ(featured, 1);
}

TEST(MarketVerb, BadArgumentsExitWithTwo) {
    // Each case has one thing wrong, such as a missing seed or day, a seed that is not a number,
    // or a value out of range. Day 0 is refused, so days count from 1.
    const std::vector<std::vector<std::string>> cases = {
        {"market", "--day", "1"},
        {"market", "--seed", "1"},
        {"market", "--seed", "x1", "--day", "1"},
        {"market", "--seed", "1", "--day", "0"},
        {"market", "--seed", "1", "--day", "1", "--field", "no_such_field"},
        {"market", "--seed", "1", "--day", "1", "--field"},
        {"market", "--seed", "1", "--day", "1", "--budget-ms"},
        {"market", "--seed", "1", "--day", "1", "--supplier", "-1"},
        {"market", "--seed", "1", "--day", "1", "--colour", "red"},
        {"market", "--seed", "1", "--day", "1", "extra"},
    };
    for (const auto& args : cases) {
        std::string out, err;
        EXPECT_EQ(run_tool(args, &out, &err), 2) << args.back();
        EXPECT_TRUE(out.empty()) << out;
    }
}

}  // namespace
