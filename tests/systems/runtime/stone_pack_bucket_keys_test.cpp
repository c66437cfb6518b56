/*
 * Pins the text of bucket keys, which join pieces with '|' in the order mode, base tier, seed,
 * color, theme, crack, price and value. The tests go from whole keys and single pieces to the
 * choice of mode, then to the functions that rewrite a finished key into a parent key or a coarser
 * profile key. The economy and ultra profiles also take a metric record, so the price and value
 * classes they add come from that record and not from the key's own price and value pieces. Each
 * test builds its own stones, fields and keys, so they can run in any order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/stone_data.h"
#include "data/stone_value_tuning.h"
#include "systems/runtime/field_config.h"
#include "systems/runtime/jade_gradient_generator.h"
#include "systems/runtime/stone_pack_bucket_keys.h"

namespace {

using lm::StoneData;
using lm::StoneMetricRecord;
using lm::StonePackBucketKeys;

// The initial cash is what a stone's price is measured against, both for the price piece of a key
// and for the early price cap, so tests choose it to get round or borderline ratios.
eng::Json field_with_cash(int64_t cash) { return {{"id", "old_street"}, {"economy", {{"initial_cash", cash}}}}; }

// Price and value start equal, a ratio of 1.0, and the tests that depend on either one overwrite
// both. The base tier keeps its default until a test sets it.
StoneData stone_with(int64_t bo, int64_t nuo, int64_t dou, int64_t colors, int64_t small, int64_t big) {
    StoneData s;
    s.seed = 12345;
    s.bo_count = bo;
    s.nuo_count = nuo;
    s.dou_count = dou;
    s.color_band_count = colors;
    s.small_crack_count = small;
    s.big_crack_count = big;
    s.color_profile_id = "qing";
    s.purchase_price = 1000;
    s.true_value = 1000.0;
    return s;
}

// Leaves the stone id at its default, because the profile keys asked for here turn on price and
// value.
StoneMetricRecord metric(int64_t price, double value) {
    StoneMetricRecord r;
    r.purchase_price = price;
    r.true_value = value;
    return r;
}

TEST(StonePackBucketKeys, StoneKeyFollowsEveryPieceOfTheGrammar) {
    const eng::Json field = field_with_cash(10000);
    // Confirms that the JSON nests the cash where FieldConfig reads it. Otherwise the price piece
    // below would be measured against some other amount and fail for a misleading reason.
    ASSERT_EQ(lm::FieldConfig::initial_cash(field), 10000);
    StoneData s = stone_with(1, 0, 1, 1, 1, 0);
    s.base_tier = 2;
    s.color_profile_id = "bi_green";
    s.purchase_price = 4000;  // 40 % of the starting cash
    s.true_value = 5200.0;    // 1.3 times the price
    // One bo and one dou make two stones of two kinds, hence c2_mix. The price ratio 4000 / 10000
    // = 0.4 lies between the 0.34 and 0.48 steps, so price3, and 5200 / 4000 = 1.3 lies between
    // 1.25 and 1.5, so value4.
    EXPECT_EQ(StonePackBucketKeys::bucket_key_for_stone(s, "normal", field),
              "normal|bt2|seed:c2_mix|color1|theme:green|crack:s1|price3|value4");

    // Pushes the pieces past their ends: tier 9 is held at bt4, 3 + 2 = 5 seeds at c4 and 7 color
    // bands at color3. A price of 0 has no usable value ratio and must still give value0.
    s.base_tier = 9;
    s.bo_count = 3;
    s.nuo_count = 2;
    s.dou_count = 0;
    s.color_band_count = 7;
    s.small_crack_count = 3;
    s.big_crack_count = 1;
    s.purchase_price = 0;
    s.true_value = 0.0;
    EXPECT_EQ(StonePackBucketKeys::bucket_key_for_stone(s, "early", field),
              "early|bt4|seed:c4_mix|color3|theme:green|crack:b1|price0|value0");
}

TEST(StonePackBucketKeys, PiecesForCountsThemesAndRatios) {
    // The number is the sum of the three counts, held at 4, and the suffix names the single kind
    // present or mix. With no seeds the suffix is dropped, although the structure key on its own
    // reads none.
    EXPECT_EQ(StonePackBucketKeys::_seed_bucket_key(3, 2, 0), "c4_mix");
    EXPECT_EQ(StonePackBucketKeys::_seed_bucket_key(0, 0, 2), "c2_dou");
    EXPECT_EQ(StonePackBucketKeys::_seed_bucket_key(0, 0, 0), "c0");
    EXPECT_EQ(StonePackBucketKeys::_seed_structure_key(0, 0, 0), "none");
    // A single big crack outranks any number of small ones, so 3 small and 1 big read b1. Both
    // counts are held at 2, as 5 big ones reading b2 shows.
    EXPECT_EQ(StonePackBucketKeys::_crack_bucket_key(3, 1), "b1");
    EXPECT_EQ(StonePackBucketKeys::_crack_bucket_key(3, 0), "s2");
    EXPECT_EQ(StonePackBucketKeys::_crack_bucket_key(0, 5), "b2");
    EXPECT_EQ(StonePackBucketKeys::_crack_bucket_key(0, 0), "none");
    // Clamps at both ends, so a negative count reads as 0 and does not produce a malformed piece.
    EXPECT_EQ(StonePackBucketKeys::_color_count_bucket(-2), 0);
    EXPECT_EQ(StonePackBucketKeys::_color_count_bucket(9), 3);

    // Several profile ids share one theme. An id outside the known ones, such as hua, becomes
    // other, so a new profile yields a valid key before it is given a theme.
    const std::vector<std::pair<std::string, std::string>> themes = {
        {"qing", "green"},  {"bi_green", "green"},   {"imperial_green", "green"}, {"white", "white"},
        {"sugar", "mid"},   {"gray_mixed", "mid"},   {"ink", "mid"},              {"yellow", "rare"},
        {"red", "rare"},    {"lavender", "rare"},    {"", "unknown"},             {"hua", "other"}};
    for (const auto& [id, theme] : themes) EXPECT_EQ(StonePackBucketKeys::_color_theme_key(id), theme) << id;

    // The lower edge of a step belongs to the step: 0.16 is already bucket 1 while 0.1599 is still
    // 0. The last bucket is open, so 9.0 stays at 5.
    const std::vector<std::pair<double, int64_t>> prices = {{0.0, 0},  {0.1599, 0}, {0.16, 1}, {0.2399, 1}, {0.24, 2},
                                                            {0.34, 3}, {0.48, 4},   {0.6499, 4}, {0.65, 5}, {9.0, 5}};
    for (const auto& [ratio, bucket] : prices) EXPECT_EQ(StonePackBucketKeys::_price_ratio_bucket(ratio), bucket) << ratio;
    // A stone worth exactly its price starts bucket 3, so buckets 0 to 2 are losses. From 3.0
    // upward everything is bucket 7.
    const std::vector<std::pair<double, int64_t>> values = {{0.49, 0}, {0.5, 1}, {0.8, 2},  {0.99, 2}, {1.0, 3},
                                                            {1.25, 4}, {1.5, 5}, {2.0, 6}, {2.99, 6}, {3.0, 7}};
    for (const auto& [ratio, bucket] : values) EXPECT_EQ(StonePackBucketKeys::_value_ratio_bucket(ratio), bucket) << ratio;
}

TEST(StonePackBucketKeys, EmptyProfileIdTakesTheThemeOfTheSeedsProfile) {
    StoneData s = stone_with(0, 0, 0, 0, 0, 0);
    s.color_profile_id = "";
    // The expected theme is asked from the generator for the same seed and not written out, so the
    // test holds even if seeds come to map to other profiles.
    const std::string seed_theme =
        StonePackBucketKeys::_color_theme_key(lm::JadeGradientGenerator::profile_id_for_seed(s.seed));
    const std::string key = StonePackBucketKeys::bucket_key_for_stone(s, "normal");
    EXPECT_NE(key.find("|theme:" + seed_theme + "|"), std::string::npos) << key;
    // An empty id on its own maps to unknown, so this shows that the seed's profile was really
    // used and that the match above is not two unknowns agreeing.
    EXPECT_NE(seed_theme, "unknown");
}

TEST(StonePackBucketKeys, EarlyPlayableFollowsTheDaysCapAndFloor) {
    const lm::StoneValueTuning tuning = lm::StoneValueTuning::default_tuning();
    const eng::Json field = field_with_cash(3666);
    StoneData s = stone_with(0, 1, 0, 0, 0, 0);
    // Sits just inside both day 1 limits: 1649 / 3666 is about 0.4498, under a cap of 0.45, and
    // the value is exactly 0.55 of the price.
    s.purchase_price = 1649;
    s.true_value = 0.55 * 1649;
    EXPECT_TRUE(StonePackBucketKeys::is_early_playable(&s, 1, &tuning, field));
    EXPECT_EQ(StonePackBucketKeys::mode_for_stone(&s, 1, &tuning, field), "early");
    // Day 4 is past the early days and day 0 comes before them. A null tuning or a null stone also
    // answers false, so callers may ask without checking first.
    EXPECT_FALSE(StonePackBucketKeys::is_early_playable(&s, 4, &tuning, field));
    EXPECT_FALSE(StonePackBucketKeys::is_early_playable(&s, 0, &tuning, field));
    EXPECT_FALSE(StonePackBucketKeys::is_early_playable(&s, 1, nullptr, field));
    EXPECT_FALSE(StonePackBucketKeys::is_early_playable(nullptr, 1, &tuning, field));

    StoneData pricier = stone_with(0, 1, 0, 0, 0, 0);
    // One unit dearer gives 1650 / 3666, about 0.4501, which is over the cap. The value ratio
    // stays at 0.55, so the price alone turns the mode to normal.
    pricier.purchase_price = 1650;
    pricier.true_value = 0.55 * 1650;
    EXPECT_FALSE(StonePackBucketKeys::is_early_playable(&pricier, 1, &tuning, field));
    EXPECT_EQ(StonePackBucketKeys::mode_for_stone(&pricier, 1, &tuning, field), "normal");

    StoneData poor = stone_with(0, 1, 0, 0, 0, 0);
    poor.purchase_price = 1649;
    // Keeps the accepted price and lowers only the value, to 0.54 of it, just under the floor.
    poor.true_value = 0.54 * 1649;
    EXPECT_FALSE(StonePackBucketKeys::is_early_playable(&poor, 1, &tuning, field));
    // Differs from the accepted stone only by its missing nuo: without material a stone is not
    // early playable, however well price and value fit.
    StoneData bare = stone_with(0, 0, 0, 0, 0, 0);
    bare.purchase_price = 1649;
    bare.true_value = 0.55 * 1649;
    EXPECT_FALSE(StonePackBucketKeys::is_early_playable(&bare, 1, &tuning, field));

    StoneData featured = stone_with(0, 1, 0, 0, 0, 0);
    featured.purchase_price = 1649;
    featured.true_value = 0.55 * 1649;
    // The same numbers gave early above, so this shows that the badge text is looked at before
    // early playability.
    featured.market_badge_text = "渠道优选";
    EXPECT_EQ(StonePackBucketKeys::mode_for_stone(&featured, 1, &tuning, field), "featured");
}

TEST(StonePackBucketKeys, DayValueClampsIntoTheListOrFallsBack) {
    // Days count from 1, so day 2 reads the second entry. Day 0 falls back to the first entry and
    // day 7 to the last, and only an empty list yields the third argument.
    EXPECT_EQ(StonePackBucketKeys::_day_value({0.45, 0.55, 0.65}, 0, 9.0), 0.45);
    EXPECT_EQ(StonePackBucketKeys::_day_value({0.45, 0.55, 0.65}, 2, 9.0), 0.55);
    EXPECT_EQ(StonePackBucketKeys::_day_value({0.45, 0.55, 0.65}, 7, 9.0), 0.65);
    EXPECT_EQ(StonePackBucketKeys::_day_value({}, 1, 9.0), 9.0);
}

TEST(StonePackBucketKeys, ParentKeysReplaceKindsLevelByLevelAndKeepTheMode) {
    // Levels add up: level 0 turns the theme into a wildcard, level 1 the theme and the crack, and
    // level 6 everything but the mode. Keeping the mode means that early, normal and featured
    // stones never end up under one parent.
    const std::string key = "normal|bt2|seed:c0|color0|theme:white|crack:none|price2|value3";
    EXPECT_EQ(StonePackBucketKeys::_parent_bucket_key(key, 0),
              "normal|bt2|seed:c0|color0|theme:*|crack:none|price2|value3");
    EXPECT_EQ(StonePackBucketKeys::_parent_bucket_key(key, 1), "normal|bt2|seed:c0|color0|theme:*|crack:*|price2|value3");
    EXPECT_EQ(StonePackBucketKeys::_parent_bucket_key(key, 6), "normal|bt*|seed:*|color*|theme:*|crack:*|price*|value*");
    // Empty pieces are dropped and kinds absent from the key are not added. By level 4 the base
    // tier is among the replaced kinds.
    EXPECT_EQ(StonePackBucketKeys::_parent_bucket_key("||early||bt3|", 4), "early|bt*");
}

TEST(StonePackBucketKeys, PerceivedProfileCoarsensAllButEarlyKeys) {
    // Normal keys lose the seed count and finer steps (c1_nuo to nuo, color2 to color2p, s1 to
    // small) but keep their exact price and value. The featured key with the same pieces has those
    // two coarsened as well, to high and good.
    EXPECT_EQ(StonePackBucketKeys::_perceived_v4_bucket_key("normal|bt3|seed:c1_nuo|color2|theme:white|crack:s1|price4|value5"),
              "normal|base:good|seed:nuo|color2p|theme:white|crack:small|price4|value5");
    EXPECT_EQ(StonePackBucketKeys::_perceived_v4_bucket_key("featured|bt3|seed:c1_nuo|color2|theme:white|crack:s1|price4|value5"),
              "featured|base:good|seed:nuo|color2p|theme:white|crack:small|price:high|value:good");
    const std::string early = "early|bt3|seed:c2_mix|color1|theme:green|crack:b1|price1|value3";
    EXPECT_EQ(StonePackBucketKeys::_perceived_v4_bucket_key(early), early);
    // Missing kinds take their defaults; wildcards read as 0.
    EXPECT_EQ(StonePackBucketKeys::_perceived_v4_bucket_key("featured|bt*|seed:*|color*"),
              "featured|base:low|seed:mix3p|color0|theme:unknown|crack:none|price:mid|value:fair");
}

TEST(StonePackBucketKeys, SingletonProfileLeavesEarlyAndFixesFeaturedPricing) {
    const std::string early = "early|bt0|seed:c1_bo|color0|theme:rare|crack:none|price1|value4";
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_bucket_key(early), early);
    // The price4 and value6 of a featured key leave no trace, so featured stones that differ only
    // there share one target bucket. Cracks keep only none, any or big in these examples.
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_bucket_key("featured|bt2|seed:c2_mix|color3|theme:rare|crack:b2|price4|value6"),
              "featured|base:good|seed:mix|color2p|theme:rare|crack:big|price:*|value:featured");
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_bucket_key("normal|bt3|seed:c1_dou|color1|theme:hua|crack:s1|price2|value5"),
              "normal|base:common|seed:dou|color1|theme:other|crack:any|price2|value5");
}

TEST(StonePackBucketKeys, WildcardBaseReadsAsTheBestTierInEveryProfile) {
    // A wildcard tier reads as 0, and each profile has its own word for tier 0: low in the
    // perceived profile, premium in the singleton and economy ones. Ultra also looks at the theme
    // and says valuable for green but premium for white.
    const std::string green = "normal|bt*|seed:c0|color0|theme:green|crack:none|price2|value3";
    const std::string white = "normal|bt*|seed:c0|color0|theme:white|crack:none|price2|value3";
    const StoneMetricRecord r = metric(1000, 1000.0);
    EXPECT_NE(StonePackBucketKeys::_perceived_v4_bucket_key(green).find("|base:low|"), std::string::npos);
    EXPECT_NE(StonePackBucketKeys::_singleton_v5_bucket_key(green).find("|base:premium|"), std::string::npos);
    EXPECT_NE(StonePackBucketKeys::_singleton_v5_economy_bucket_key(white, r).find("|base:premium|"), std::string::npos);
    EXPECT_NE(StonePackBucketKeys::_singleton_v5_ultra_bucket_key(green, r).find("|base:valuable|"), std::string::npos);
    EXPECT_NE(StonePackBucketKeys::_singleton_v5_ultra_bucket_key(white, r).find("|base:premium|"), std::string::npos);
}

TEST(StonePackBucketKeys, EconomyProfileAppendsTheStonesOwnClasses) {
    const std::string key = "early|bt4|seed:c1_bo|color0|theme:mid|crack:none|price1|value4";
    // The classes come from the record: price 2000 gives pabs:0, value 2400 gives tabs:1 and their
    // ratio 1.2 gives rabs:3. The key's price1 and value4 are discarded.
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_economy_bucket_key(key, metric(2000, 2400.0)),
              "early|base:rough|seed:high|color0|theme:mid|crack:none|pabs:0|tabs:1|rabs:3|earlyfit:old");
    // Same key, so only the record can move the result: even a ratio near 4 does not make so dear
    // a stone fit the early market.
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_economy_bucket_key(key, metric(10001, 40000.0)),
              "early|base:rough|seed:high|color0|theme:mid|crack:none|pabs:5|tabs:5|rabs:5|earlyfit:0");
    // No material, or a poor ratio, never fits the early market.
    const std::string bare = "normal|bt2|seed:c0|color0|theme:white|crack:none|price2|value3";
    // The bare stone has a ratio of 5 and still fails, while the one with material fails at 499 /
    // 1000, just under a half.
    EXPECT_NE(StonePackBucketKeys::_singleton_v5_economy_bucket_key(bare, metric(1000, 5000.0)).find("earlyfit:0"),
              std::string::npos);
    EXPECT_NE(StonePackBucketKeys::_singleton_v5_economy_bucket_key(key, metric(1000, 499.0)).find("rabs:0|earlyfit:0"),
              std::string::npos);
}

TEST(StonePackBucketKeys, UltraProfileSplitsByMaterialPriceRatioAndEarlyFit) {
    const StoneMetricRecord r = metric(1600, 1600.0);
    const std::string early = "early|bt2|seed:c1_nuo|color1|theme:green|crack:s1|price1|value4";
    const std::string normal = "normal|bt2|seed:c1_nuo|color1|theme:green|crack:s1|price1|value4";
    // The two keys differ only in their mode, and so do the results: the early fit is worked out
    // from the stone itself, not from the mode in the key.
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_ultra_bucket_key(early, r),
              "early|base:valuable|material:rich|theme:green|crack:any|pu:low|ru:fair|eu:old_d1");
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_ultra_bucket_key(normal, r),
              "normal|base:valuable|material:rich|theme:green|crack:any|pu:low|ru:fair|eu:old_d1");
    // Featured keys carry a tu piece where the others carry pu. The ratio 12000 / 8000 = 1.5 reads
    // win, and two color bands are enough for rich material without any seed.
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_ultra_bucket_key(
                  "featured|bt4|seed:c0|color2|theme:white|crack:b1|price5|value2", metric(8000, 12000.0)),
              "featured|base:common|material:rich|theme:white|crack:big|tu:high|ru:win|eu:none");
    // One color band and no seed is only some material, and 1500 / 3000 = 0.5 reads loss.
    EXPECT_EQ(StonePackBucketKeys::_singleton_v5_ultra_bucket_key(
                  "normal|bt1|seed:c0|color1|theme:ink|crack:none|price2|value3", metric(3000, 1500.0)),
              "normal|base:premium|material:some|theme:other|crack:none|pu:low|ru:loss|eu:late_ratio");
}

TEST(StonePackBucketKeys, ProfileDispatchAndWhichModesSplit) {
    const std::string key = "normal|bt3|seed:c1_nuo|color2|theme:white|crack:s1|price4|value5";
    const StoneMetricRecord r = metric(1000, 1000.0);
    EXPECT_EQ(StonePackBucketKeys::_bucket_key_for_direct_record_mode(key, "exact", r), key);
    // An unknown mode name behaves like exact and reports nothing, so a misspelt mode leaves the
    // keys as they are.
    EXPECT_EQ(StonePackBucketKeys::_bucket_key_for_direct_record_mode(key, "anything", r), key);
    EXPECT_EQ(StonePackBucketKeys::_bucket_key_for_direct_record_mode(key, "perceived_v4", r),
              StonePackBucketKeys::_perceived_v4_bucket_key(key));
    EXPECT_EQ(StonePackBucketKeys::_bucket_key_for_direct_record_mode(key, "singleton_v5_ultra", r),
              StonePackBucketKeys::_singleton_v5_ultra_bucket_key(key, r));
    // These two modes read the record, so stones of one source bucket may get different target
    // keys. singleton_v5 looks at the key alone, which sends a whole bucket to one target.
    EXPECT_TRUE(StonePackBucketKeys::_direct_mode_splits_source_records("singleton_v5_economy"));
    EXPECT_TRUE(StonePackBucketKeys::_direct_mode_splits_source_records("singleton_v5_ultra"));
    EXPECT_FALSE(StonePackBucketKeys::_direct_mode_splits_source_records("singleton_v5"));
    // Collects the digits from the given position on and skips other characters, so 1x2 reads as
    // 12. A piece without digits gives 0, which is why wildcards count as 0 elsewhere.
    EXPECT_EQ(StonePackBucketKeys::_number_in_piece("price1x2", 5), 12);
    EXPECT_EQ(StonePackBucketKeys::_number_in_piece("color*", 5), 0);
}

}  // namespace
