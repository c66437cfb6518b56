// `lumatra-tool market` with its market source: pack markets that repeat across processes and across
// the synchronous and frame-budgeted paths, and the generator taking over when a pack gives nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/json_reader.h"
#include "support/test_support.h"
#include "systems/runtime/stone_pack_fixture.h"
#include "systems/runtime/stone_pack_loader.h"

namespace {

using eng::Json;
using testing_support::run_tool;
namespace fx = lm::pack_fixture;

using Args = std::vector<std::string>;

// Nine stones in three buckets, one three-slot template, contexts of old_street for day bucket 1 at
// supplier levels 0 and 1.
fx::Tables old_street_tables(const std::vector<int64_t>& ids) {
    fx::Tables t;
    for (size_t i = 0; i < ids.size(); ++i) {
        // Integer division groups the stones by threes: positions 0 to 2 go to b0, 3 to 5 to b1
        // and 6 to 8 to b2.
        const std::string key = "normal|b" + std::to_string(i / 3);
        // The lookup must come before t.ids[key] below, since that operator creates the entry.
        // Each key is thus added once, in order of first appearance.
        if (t.ids.find(key) == t.ids.end()) t.keys.push_back(key);
        t.ids[key].push_back(ids[i]);
    }
    lm::StonePack::Template tmpl;
    // A slot refers to its bucket by position in t.keys, not by name, so reordering the keys would
    // change what the slots draw from.
    for (size_t b = 0; b < t.keys.size(); ++b) tmpl.slots.push_back({{{static_cast<int64_t>(b), 1}}});
    t.templates = {tmpl};
    t.contexts = {{"old_street", 1, 0, {{0, 1}}}, {"old_street", 1, 1, {{0, 1}}}};
    return t;
}

// Packs the nine stones as records. Another field_id gives a well-formed pack that has nothing for
// old_street, which the fallback tests rely on.
std::string direct_pack_text(const std::string& field_id = "old_street") {
    const std::vector<lm::StoneData> stones = fx::make_stones(9);
    const std::vector<int64_t> ids = fx::iota_ids(9, 40);
    fx::Tables t = old_street_tables(ids);
    for (auto& c : t.contexts) c.field_id = field_id;
    std::vector<lm::StoneRecord> records;
    // Stone and id are paired by position, and the tables above were built from the same ids, so
    // both must keep coming from one list.
    for (size_t k = 0; k < stones.size(); ++k) records.push_back(fx::record_of(stones[k], ids[k]));
    const auto bytes = lm::StonePackCodec::_build_direct_sections(t.keys, t.ids, t.contexts, t.templates, records).bytes;
    // Building the string from a range keeps zero bytes, which a C string would cut off.
    return std::string(bytes.begin(), bytes.end());
}

std::string chunked_pack_text() {
    const std::vector<lm::StoneData> stones = fx::make_stones(9);
    const fx::Tables t = old_street_tables(fx::iota_ids(9));
    const auto bytes =
        lm::StonePackCodec::_build_sections(t.keys, t.ids, t.contexts, t.templates, fx::pointers(stones), 4).bytes;
    return std::string(bytes.begin(), bytes.end());
}

// The field is always named here, so tests of the defaulted field build their own argument list.
// Extra arguments go last, which lets a test end the command line on an option that lacks its
// value.
Args market_args(const Args& extra, const std::string& day = "1") {
    Args args = {"market", "--seed", "230521", "--day", day, "--field", "old_street"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Runs the verb and answers its stdout; fails the test on another exit code.
std::string run_market(const Args& extra, const std::string& day = "1") {
    // A fatal ASSERT needs a function returning void, so this records the failure and still
    // answers whatever was printed.
    std::string out, err;
    EXPECT_EQ(run_tool(market_args(extra, day), &out, &err), 0) << err;
    return out;
}

Json parse_market(const std::string& text) {
    const Json market = eng::JsonReader::parse(text);
    EXPECT_TRUE(market.is_array()) << text;
    // A bad listing has already failed the test above; the empty array only keeps the callers'
    // loops and size checks working.
    return market.is_array() ? market : Json::array();
}

// What a market shows for each stone, the same for a lite preview and its full stone.
Json shown(const Json& market) {
    Json out = Json::array();
    for (const Json& s : market) {
        // The lite_preview flag is left out because it is what differs between the two forms. The
        // source is kept in, so a generator market can never pass for a pack market.
        out.push_back({s["slot"], s["source"], s["seed"], s["price"], s["true_value"], s["display_name"],
                       s["market_badge_text"], s["variant_index"], s["base_tier"], s["layers"]});
    }
    return out;
}

TEST(MarketTool, PackMarketRepeatsAcrossProcessesAndOverFrames) {
    testing_support::TempDir dir;
    dir.write("direct.lmpack", direct_pack_text());
    dir.write("chunked.lmpack", chunked_pack_text());

    // Direct pack: full stones at once, lite previews over frames.
    const std::string once = run_market({"--source", "pack", "--pack", dir.file("direct.lmpack")});
    // Compares the raw text, so key order and number formatting have to repeat as well as the
    // values.
    EXPECT_EQ(run_market({"--source", "pack", "--pack", dir.file("direct.lmpack")}), once);
    const Json full = parse_market(once);
    // Five stones come out although the template has three slots, so the listing is not limited to
    // one stone per template slot.
    ASSERT_EQ(full.size(), 5u);
    for (const Json& s : full) {
        EXPECT_EQ(s["source"], "lmpack");
        EXPECT_EQ(s["lite_preview"], false);
    }
    // How the work is split over frames must not affect which stones are picked, so both budgets
    // have to give the market of the unbudgeted run.
    for (const char* budget : {"0", "8"}) {
        const Json previews =
            parse_market(run_market({"--source", "auto", "--pack", dir.file("direct.lmpack"), "--budget-ms", budget}));
        // Since shown includes the source, this also proves that auto really served the pack.
        EXPECT_EQ(shown(previews), shown(full)) << budget;
        for (const Json& s : previews) EXPECT_EQ(s["lite_preview"], true);
    }

    // Chunked pack: full stones on both paths, down to their contents.
    const std::string chunked = run_market({"--pack", dir.file("chunked.lmpack")});
    // The whole text is compared here, lite_preview included, unlike the direct pack above, where
    // the budgeted path gives previews.
    EXPECT_EQ(run_market({"--pack", dir.file("chunked.lmpack"), "--budget-ms", "0"}), chunked);
    // Both packs hold stones from the same make_stones(9) call, so the way they are stored must
    // not show in the market.
    EXPECT_EQ(shown(parse_market(chunked)), shown(full));
}

TEST(MarketTool, GeneratorTakesOverWhenThePackGivesNothing) {
    testing_support::TempDir dir;
    std::string damaged = direct_pack_text();
    // XOR with a nonzero value changes the byte whatever it held, so the file is certain to differ
    // from the good pack.
    damaged[10] ^= 0x5a;  // the schema tag
    dir.write("damaged.lmpack", damaged);
    dir.write("empty.lmpack", "");
    dir.write("other_field.lmpack", direct_pack_text("hill_market"));
    const std::string generated = run_market({"--source", "generator"});
    for (const Json& s : parse_market(generated)) EXPECT_EQ(s["source"], "generator");
    // Kept apart from the plain run so that each fallback below is compared with the generator on
    // the same path.
    const std::string generated_over_frames = run_market({"--source", "generator", "--budget-ms", "0"});

    // missing.lmpack is never written; the other three exist but are altered, empty or lacking the
    // field asked for. All four must end the same way.
    for (const char* file : {"missing.lmpack", "damaged.lmpack", "empty.lmpack", "other_field.lmpack"}) {
        SCOPED_TRACE(file);
        EXPECT_EQ(run_market({"--pack", dir.file(file)}), generated);
        EXPECT_EQ(run_market({"--pack", dir.file(file), "--budget-ms", "0"}), generated_over_frames);
        std::string out, err;
        // Naming the pack as the source rules out the fallback: the run that succeeded above now
        // exits with 1 and prints no market.
        EXPECT_EQ(run_tool(market_args({"--source", "pack", "--pack", dir.file(file)}), &out, &err), 1);
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find("pack market empty"), std::string::npos) << err;
    }
}

TEST(MarketTool, StderrSaysWhichSourceServedAndWhyThePackDidNot) {
    testing_support::TempDir dir;
    dir.write("direct.lmpack", direct_pack_text());
    dir.write("other_field.lmpack", direct_pack_text("hill_market"));
    // One command line with its expected exit code; said holds fragments that must all occur
    // somewhere in stderr, in no set order.
    struct Case {
        const char* name;
        Args args;
        int exit;
        std::vector<std::string> said;
    };
    // Leaves out --field, unlike market_args, because the default field is part of what these
    // cases examine.
    const std::string seed_day[] = {"market", "--seed", "230521", "--day", "1"};
    const auto args = [&](Args extra) {
        Args all(std::begin(seed_day), std::end(seed_day));
        all.insert(all.end(), extra.begin(), extra.end());
        return all;
    };
    // The expected text also pins how a context is looked up: day 1 falls in day bucket 1, and a
    // run without --supplier asks for supplier 0.
    const Case cases[] = {
        {"pack without --field takes the game's default field",
         args({"--source", "pack", "--pack", dir.file("direct.lmpack")}),
         0,
         {"[market] field old_street (the game's default field", "[market] source: lmpack"}},
        {"auto falling back says why",
         args({"--field", "old_street", "--pack", dir.file("other_field.lmpack")}),
         0,
         {"[market] source: generator; the pack gave no market: missing context old_street day_bucket=1 supplier=0"}},
        {"auto without --field takes the game's default field",
         args({"--pack", dir.file("direct.lmpack")}),
         0,
         {"[market] field old_street (the game's default field", "[market] source: lmpack"}},
        {"generator without --field keeps the built-in rules", args({"--source", "generator"}), 0,
         {"[market] source: generator (asked for)"}},
        {"pack that gives nothing says why",
         args({"--field", "old_street", "--source", "pack", "--pack", dir.file("other_field.lmpack")}),
         1,
         {"lumatra-tool market: the pack gave no market: missing context old_street"}},
        {"generator asked for", args({"--source", "generator"}), 0, {"[market] source: generator (asked for)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string out, err;
        EXPECT_EQ(run_tool(c.args, &out, &err), c.exit);
        for (const std::string& line : c.said) EXPECT_NE(err.find(line), std::string::npos) << err;
    }
    // The defaulted field gives the market --field names, with either source that takes the pack.
    for (const char* source : {"pack", "auto"}) {
        std::string defaulted, named;
        ASSERT_EQ(run_tool(args({"--source", source, "--pack", dir.file("direct.lmpack")}), &defaulted), 0);
        // The two runs differ only in the added --field, so equal stdout means the default is
        // old_street in effect and not just in the message.
        ASSERT_EQ(run_tool(args({"--source", source, "--pack", dir.file("direct.lmpack"), "--field", "old_street"}), &named), 0);
        EXPECT_EQ(defaulted, named) << source;
    }
}

TEST(MarketTool, SourceOptionsAreChecked) {
    // Covers an unknown source, both options without a value, and a pack given together with the
    // generator, which would have no use for it.
    const std::vector<Args> bad = {
        {"--source", "shop"}, {"--source"}, {"--pack"}, {"--pack", "x.lmpack", "--source", "generator"}};
    for (const Args& extra : bad) {
        std::string out, err;
        EXPECT_EQ(run_tool(market_args(extra), &out, &err), 2) << extra.front();
        EXPECT_EQ(out, "");
    }
}

TEST(MarketTool, ShippedPackMarketIsStable) {
    const std::string shipped =
        eng::FileSystem::join(testing_support::source_dir(), lm::StonePackLoader::DEFAULT_PACK_PATH);
    // The shipped pack is optional for this test: without the file it is reported as skipped, not
    // failed.
    if (!eng::FileSystem::exists(shipped)) GTEST_SKIP() << "no shipped pack at " << shipped;
    for (const char* day : {"1", "4"}) {
        const Args args = {"--supplier", "2"};
        const std::string once = run_market(args, day);
        EXPECT_EQ(run_market(args, day), once);
        const Json market = parse_market(once);
        // Needed because the loop below would pass on an empty market without checking anything.
        ASSERT_FALSE(market.empty());
        for (const Json& s : market) EXPECT_EQ(s["source"], "lmpack");
        Args framed = args;
        framed.insert(framed.end(), {"--budget-ms", "0"});
        // Compares through shown and not as text, since a budgeted run may answer lite previews,
        // depending on how the pack is stored.
        EXPECT_EQ(shown(parse_market(run_market(framed, day))), shown(market));
    }
}

}  // namespace
