// The stone pictures read as a player needs them to: at thumbnail size the three water families are told
// apart by a plain classifier on three picture features, and scratched windows are brighter than the
// rind around them.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;

TEST(MeasureVerb, WaterFamiliesTellApartAndWindowsOutshineTheRind) {
    std::string out, err;
    ASSERT_EQ(run_tool({"measure", "stones"}, &out, &err), 0) << err;
    const eng::Json summary = eng::JsonReader::parse(out);
    ASSERT_TRUE(summary.is_object()) << out;
    EXPECT_EQ(summary["tested"], 30);
    EXPECT_GE(summary["right"].get<int64_t>(), 27) << err;
    for (const char* family : {"glass", "waxy", "bean"}) {
        SCOPED_TRACE(family);
        EXPECT_EQ(summary["families"][family]["seeds"].size(), 20u);
        const eng::Json& judged = summary["families"][family]["judged"];
        ASSERT_EQ(judged.size(), 3u);
        int64_t tested = 0;
        for (size_t i = 0; i < judged.size(); ++i) tested += judged[i].get<int64_t>();
        EXPECT_EQ(tested, 10);
    }
    EXPECT_EQ(summary["window_rind_ratio"].size(), 50u);
    EXPECT_GE(summary["window_rind_median"].get<double>(), 1.3) << err;
}

TEST(MeasureVerb, BadArgumentsExitWithTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {"measure"}, {"measure", "shells"}, {"measure", "stones", "--sheets"}, {"measure", "stones", "--what"}, {"measure", "stones", "extra"}};
    for (const auto& args : cases) {
        std::string out, err;
        EXPECT_EQ(run_tool(args, &out, &err), 2) << args.back();
        EXPECT_NE(err.find("usage"), std::string::npos);
    }
}

}  // namespace
