/*
 * Plays whole games through the "play" verb and reads the output as one JSON object per line: a
 * line for each day, then one with the outcome. play() expects exit code 0 and returns the raw
 * text, which is compared as it is or split and parsed by lines_of(). The tests cover
 * repeatability by seed, the daily figures, a cleared and a forfeited run, and refused arguments.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/json_reader.h"
#include "support/test_support.h"

namespace {

using testing_support::run_tool;

// Lines are parsed one by one because the output as a whole is not a single JSON document.
std::vector<eng::Json> lines_of(const std::string& out) {
    std::vector<eng::Json> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) lines.push_back(eng::JsonReader::parse(line));
    return lines;
}

std::string play(const std::vector<std::string>& extra) {
    std::vector<std::string> args = {"play"};
    args.insert(args.end(), extra.begin(), extra.end());
    std::string out, err;
    EXPECT_EQ(run_tool(args, &out, &err), 0) << err;
    return out;
}

TEST(PlayVerb, ASixDayRunOnTheDefaultFieldPrintsTheSameInTwoProcesses) {
    const auto start = std::chrono::steady_clock::now();
    const std::string first = play({"--seed", "230521"});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    EXPECT_EQ(play({"--seed", "230521"}), first);
    // Another seed must change the output; otherwise the equality above would also hold for a tool
    // that ignores its seed.
    EXPECT_NE(play({"--seed", "230522"}), first);

    const std::vector<eng::Json> lines = lines_of(first);
    ASSERT_EQ(lines.size(), 7u) << first;
    int64_t stones = 0;
    for (size_t i = 0; i < 6; ++i) {
        const eng::Json& day = lines[i];
        // A missing "day" reads as 0, which no line expects because the days count from 1.
        EXPECT_EQ(day.value("day", 0), static_cast<int64_t>(i + 1));
        for (const char* key : {"cash", "rent", "stones", "jewelry", "phase"}) EXPECT_TRUE(day.contains(key)) << key;
        EXPECT_EQ(day.value("phase", ""), i < 5 ? "ITEM_SHOP" : "RESULT") << first;
        stones += day.value("stones", 0);
    }
    EXPECT_GT(stones, 0);
    EXPECT_EQ(lines[0].value("rent", 0), 310);
    EXPECT_EQ(lines[5].value("rent", 0), 1870);
    const eng::Json& last = lines[6];
    EXPECT_EQ(last.value("outcome", ""), "cleared");
    EXPECT_EQ(last.value("day", 0), 6);
    // The two fallbacks differ on purpose: if both keys were missing, -1 against -2 would still
    // fail.
    EXPECT_EQ(last.value("final_score", -1), lines[5].value("cash", -2));
}

TEST(PlayVerb, TheIdlePlayerForfeitsOnceTheRentOutgrowsItsCash) {
    const std::vector<eng::Json> lines = lines_of(play({"--seed", "1", "--field", "old_street", "--strategy", "idle"}));
    // Two lines are needed because the one before the last is read below; with fewer, size() - 2
    // would wrap around to a huge index.
    ASSERT_GE(lines.size(), 2u);
    const eng::Json& last = lines.back();
    EXPECT_EQ(last.value("outcome", ""), "forfeited");
    const eng::Json& final_day = lines[lines.size() - 2];
    EXPECT_EQ(final_day.value("phase", ""), "RESULT");
    // An idle player opens no stones. The fallback of -1 keeps a missing key from passing as that
    // zero.
    EXPECT_EQ(final_day.value("stones", -1), 0);
    EXPECT_EQ(last.value("final_score", -1), final_day.value("cash", -2));
}

TEST(PlayVerb, BadArgumentsExitWithTwo) {
    // A bare "play" is refused as well, so a new run needs its seed spelled out, and a negative
    // seed is no seed.
    const std::vector<std::vector<std::string>> cases = {
        {"play"},
        {"play", "--seed"},
        {"play", "--seed", "x"},
        {"play", "--seed", "-1"},
        {"play", "--seed", "1", "--field", "no_such_field"},
        {"play", "--seed", "1", "--strategy", "greedy"},
        {"play", "--seed", "1", "--bogus"},
        {"play", "--seed", "1", "extra"},
    };
    for (const auto& args : cases) {
        std::string out, err;
        EXPECT_EQ(run_tool(args, &out, &err), 2) << args.back();
        EXPECT_TRUE(out.empty()) << args.back();
    }
}

}  // namespace
