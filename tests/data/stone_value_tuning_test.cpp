/*
 * Pins the default value tuning to worked numbers: crack factors, coverage curves, region and
 * block values, tier lookups, copying and the JSON dump. The tables read one shared constant
 * tuning, and a case that needs other coefficients changes its own duplicate. The curves feed the
 * region values, while the block values work on whole counts, so a changed coefficient can fail
 * several tables at once. Inputs outside the valid range are tested beside the normal ones,
 * because the lookups clamp them instead of failing.
 */
#include "data/stone_value_tuning.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <vector>

namespace {

using lm::StoneValueTuning;

// Constant because every test shares it: a case that wrote to it would change the results of the
// cases that run after it.
const StoneValueTuning DEFAULTS = StoneValueTuning::default_tuning();

struct CountCase {
    int64_t small, big;
    double want;
};

TEST(StoneValueTuningCracks, RawFactorTakesFirstCrackThenFloors) {
    // The first crack drops the factor to 0.55, then each small one takes 0.017 and each big one
    // 0.034. So (2, 1) gives 0.55 - 0.034 - 0.034 = 0.482, and (20, 20) would be negative and
    // stops at 0.01. Negative counts are read as 0, so (-3, -7) is a stone without cracks.
    const CountCase cases[] = {{0, 0, 1.0},      {1, 0, 0.533},     {0, 1, 0.516}, {2, 1, 0.482},
                               {10, 10, 0.04},   {20, 20, 0.01},    {-3, 0, 1.0},  {-3, -7, 1.0},
                               {-2, 1, 0.516},   {1000000, 0, 0.01}};
    for (const auto& c : cases) {
        EXPECT_NEAR(DEFAULTS.raw_crack_penalty_for_counts(c.small, c.big), c.want, 1e-9) << c.small << "," << c.big;
    }
}

TEST(StoneValueTuningCracks, AppraisalFactorsShareOneFloor) {
    // Each small crack takes 0.003 and each big one 0.008, with no extra drop for the first: (3,
    // 2) gives 1 - 0.009 - 0.016 = 0.975. At (30, 30) the sum would be 0.67, so the floor of 0.82
    // applies.
    const CountCase visible[] = {{0, 0, 1.0}, {10, 0, 0.97}, {0, 10, 0.92}, {3, 2, 0.975}, {30, 30, 0.82}, {-5, 0, 1.0}};
    for (const auto& c : visible) {
        EXPECT_NEAR(DEFAULTS.raw_appraisal_visible_crack_penalty(c.small, c.big), c.want, 1e-9)
            << c.small << "," << c.big;
    }
    // Within a block a small crack takes 0.12 and a big one 0.28, so anything beyond one small
    // crack already ends at the floor.
    const CountCase block[] = {{0, 0, 1.0}, {1, 0, 0.88}, {0, 1, 0.82}, {2, 0, 0.82}, {1, 1, 0.82}, {0, -1, 1.0}};
    for (const auto& c : block) {
        EXPECT_NEAR(DEFAULTS.raw_appraisal_block_crack_penalty(c.small, c.big), c.want, 1e-9)
            << c.small << "," << c.big;
    }
    StoneValueTuning t = DEFAULTS.duplicate_runtime();
    // A lower floor uncovers the values it was hiding, 1 - 0.28 = 0.72 and 1 - 0.09 - 0.24 = 0.67,
    // and shows that both factors read the same field.
    t.raw_appraisal_min_crack_penalty = 0.5;
    EXPECT_NEAR(t.raw_appraisal_block_crack_penalty(0, 1), 0.72, 1e-9);
    EXPECT_NEAR(t.raw_appraisal_visible_crack_penalty(30, 30), 0.67, 1e-9);
}

TEST(StoneValueTuningCurves, CoverageCurvesAtTheirBoundaries) {
    struct Case {
        double coverage, power, bonus, want;
    };
    // The wants follow coverage^power x (1 + bonus x coverage^2). For colour at 0.5 that is 0.25 x
    // (1 + 0.5 x 0.25) = 0.28125. The bonus is therefore small at low coverage and counts in full
    // at 1. In the last row the power 0 is raised to 0.1, giving 0.5^0.1 = 0.933033.
    const Case cases[] = {
        // Seed curve.
        {0.1, 1.05, 0.1, 0.089214}, {0.25, 1.05, 0.1, 0.234716}, {0.5, 1.05, 0.1, 0.495042},
        {0.75, 1.05, 0.1, 0.780874}, {1.0, 1.05, 0.1, 1.1},
        // Colour curve.
        {0.1, 2.0, 0.5, 0.01005}, {0.25, 2.0, 0.5, 0.064453}, {0.5, 2.0, 0.5, 0.28125},
        {0.75, 2.0, 0.5, 0.720703}, {1.0, 2.0, 0.5, 1.5},
        // A negative bonus means the configured full bonus, at any power.
        {1.0, 0.5, -1.0, 1.35}, {1.0, 1.05, -0.01, 1.35}, {1.0, 3.0, -5.0, 1.35},
        // Coverage is clamped into 0..1; the power has a floor of 0.1.
        {0.0, 1.05, 0.1, 0.0}, {-0.5, 1.05, 0.1, 0.0}, {1.7, 1.05, 0.1, 1.1}, {0.5, 0.0, 0.0, 0.933033},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DEFAULTS.coverage_curve_for_tests(c.coverage, c.power, c.bonus), c.want, 1e-6)
            << c.coverage << " p=" << c.power << " b=" << c.bonus;
    }
}

TEST(StoneValueTuningCurves, StackValueCountsWholeLayersFully) {
    struct Case {
        double stack, want;
    };
    // Each whole layer is worth 2 x 1.1 = 2.2 and only the rest goes through the curve, so 1.5
    // gives 2.2 + 2 x 0.495042 = 3.190085. Putting 1.5 through the curve directly would clamp it
    // to a single layer.
    const Case cases[] = {{0.5, 0.990085}, {1.0, 2.2},  {1.5, 3.190085}, {2.0, 4.4},
                          {2.3, 4.970031}, {3.0, 6.6},  {0.0, 0.0},      {-1.5, 0.0}};
    for (const auto& c : cases) {
        EXPECT_NEAR(DEFAULTS.stack_coverage_value_for_tests(c.stack, 2.0, 1.05, 0.1), c.want, 1e-6) << c.stack;
    }
}

TEST(StoneValueTuningValues, RegionValueTable) {
    struct Case {
        const char* name;
        double bo, nuo, dou, color, seed_area, color_area;
        int64_t tier;
        double multiplier, want;
    };
    // An empty region is worth 0.225 times the tier's matrix multiplier: 0.225 x 0.85 = 0.19125 at
    // tier 2. Full coverage leaves none of that matrix. Full bo and full colour together gain a
    // factor of 1.2, (3.08 + 3.6) x 1.2 = 8.016, and the multiplier scales colour alone, (3.08 +
    // 5.4) x 1.2 = 10.176. A negative multiplier makes colour worth 0 while its area still covers
    // the matrix, so nothing remains.
    const Case cases[] = {
        {"nothing", 0, 0, 0, 0, 0, 0, 2, 1.0, 0.19125},
        {"full bo", 1, 0, 0, 0, 1, 0, 2, 1.0, 3.08},
        {"full nuo", 0, 1, 0, 0, 1, 0, 2, 1.0, 1.1088},
        {"full dou", 0, 0, 1, 0, 1, 0, 2, 1.0, 0.01694},
        {"full colour", 0, 0, 0, 1, 0, 1, 2, 1.0, 3.6},
        {"bo and colour", 1, 0, 0, 1, 1, 1, 2, 1.0, 8.016},
        {"bo and colour x1.5", 1, 0, 0, 1, 1, 1, 2, 1.5, 10.176},
        {"negative multiplier drops colour", 0, 0, 0, 1, 0, 1, 2, -2.0, 0.0},
        {"bo stack 2", 2, 0, 0, 0, 1, 0, 2, 1.0, 6.16},
        {"half bo", 0.5, 0, 0, 0, 0.5, 0, 2, 1.0, 1.457837},
        {"half bo half colour", 0.5, 0, 0, 0.5, 0.5, 0.5, 2, 1.0, 2.139939},
        {"nothing tier 0", 0, 0, 0, 0, 0, 0, 0, 1.0, 0.2925},
        {"nothing tier -3", 0, 0, 0, 0, 0, 0, -3, 1.0, 0.2925},
        {"nothing tier 9", 0, 0, 0, 0, 0, 0, 9, 1.0, 0.10125},
        {"areas above 1 clamp", 1, 0, 0, 0, 4, 0, 2, 1.0, 3.08},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DEFAULTS.jewelry_region_value_for_stack_coverage(c.bo, c.nuo, c.dou, c.color, c.seed_area,
                                                                     c.color_area, c.tier, c.multiplier),
                    c.want, 1e-6)
            << c.name;
    }
    // Default arguments are tier 2 and multiplier 1.
    EXPECT_NEAR(DEFAULTS.jewelry_region_value_for_stack_coverage(0, 0, 0, 0, 0, 0), 0.19125, 1e-9);
}

TEST(StoneValueTuningValues, PlainCoverageDerivesTheAreas) {
    // Areas are not passed here but taken from the coverages, so this must match the "half bo half
    // colour" row above.
    EXPECT_NEAR(DEFAULTS.jewelry_region_value_for_coverage(0.5, 0, 0, 0.5), 2.139939, 1e-6);
    EXPECT_NEAR(DEFAULTS.jewelry_region_value_for_coverage(1, 0, 0, 1, 2, 1.5), 10.176, 1e-6);
    // The seed area is the clamped sum of the three grades.
    EXPECT_NEAR(DEFAULTS.jewelry_region_value_for_coverage(0.6, 0.6, 0, 0),
                DEFAULTS.jewelry_region_value_for_stack_coverage(0.6, 0.6, 0, 0, 1, 0), 1e-12);
    // The fifth argument is the tier, not an area: tier 0 gives the same 0.2925 as in the table
    // above.
    EXPECT_NEAR(DEFAULTS.jewelry_region_value_for_coverage(0, 0, 0, 0, 0), 0.2925, 1e-9);
}

TEST(StoneValueTuningValues, BlockValueTable) {
    struct Case {
        int64_t bo, nuo, dou, bands, tier;
        double multiplier, want;
    };
    // Any seed keeps half of the blank 0.23375 and any band a quarter, and the two multiply. One
    // bo is 2.9 + 0.116875 = 3.016875; one bo with one band is 2.9 + 1.05 x 1.1 + 0.23375 x 0.125
    // = 4.08421875. A lone dou adds only 0.01595 but still halves the blank, so its block is worth
    // less than an empty one.
    const Case cases[] = {
        {0, 0, 0, 0, 2, 1.0, 0.23375},     {1, 0, 0, 0, 2, 1.0, 3.016875},   {0, 1, 0, 0, 2, 1.0, 1.160875},
        {0, 0, 1, 0, 2, 1.0, 0.132825},    {0, 0, 0, 1, 2, 1.0, 1.2134375},  {1, 0, 0, 1, 2, 1.0, 4.08421875},
        {2, 1, 0, 3, 2, 1.0, 9.70821875},  {0, 0, 0, 7, 2, 1.0, 5.5184375},  {0, 0, 0, 0, 0, 1.0, 0.3575},
        {0, 0, 0, 0, 4, 1.0, 0.12375},     {0, 0, 0, 0, 7, 1.0, 0.12375},    {0, 0, 0, 0, -1, 1.0, 0.3575},
        {-4, -1, -2, -3, 2, 1.0, 0.23375},
        // A zero colour multiplier leaves the blank whole, as if there were no band.
        {0, 0, 0, 2, 2, 0.0, 0.23375},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(DEFAULTS.block_value_for_counts(c.bo, c.nuo, c.dou, c.bands, c.tier, c.multiplier), c.want, 1e-9)
            << c.bo << "," << c.nuo << "," << c.dou << "," << c.bands << " tier " << c.tier;
    }
    EXPECT_NEAR(DEFAULTS.block_value_for_counts(1, 0, 0, 1), 4.08421875, 1e-9);

    // The keep tests read the computed values: a zero coefficient keeps the blank whole.
    StoneValueTuning t = DEFAULTS.duplicate_runtime();
    // Three bo are then worth 0. If the bo count decided the keep, the blank would be halved to
    // 0.116875.
    t.zhong_shui_bo_coeff = 0.0;
    EXPECT_NEAR(t.block_value_for_counts(3, 0, 0, 0), 0.23375, 1e-9);
}

TEST(StoneValueTuningValues, BandCountLookup) {
    // Counts past the last entry use that entry, so 9 bands are worth the same 5.2 as 5. Zero or
    // fewer bands give a neutral 1.0.
    const std::pair<int64_t, double> cases[] = {{-2, 1.0}, {0, 1.0}, {1, 1.1}, {4, 3.8}, {5, 5.2}, {9, 5.2}};
    for (const auto& [count, want] : cases) EXPECT_DOUBLE_EQ(DEFAULTS.color_value_for_band_count(count), want) << count;
}

TEST(StoneValueTuningLookups, TiersClampIntoTheirLists) {
    // The lists have entries for tiers 0 to 4; -1 and 5 lie just outside and must repeat the first
    // and last entry. Dou weights rise with the tier while the other lists fall, so a reversed
    // index would show in every column.
    const int64_t tiers[] = {-1, 0, 1, 2, 3, 4, 5};
    const double matrix[] = {1.3, 1.3, 1.1, 0.85, 0.65, 0.45, 0.45};
    const double bo[] = {3.0, 3.0, 1.8, 1.0, 0.4, 0.1, 0.1};
    const double dou[] = {0.0, 0.0, 5.0, 10.0, 25.0, 60.0, 60.0};
    const double base[] = {1.6, 1.6, 1.3, 1.0, 0.85, 0.7, 0.7};
    const double blank[] = {0.45, 0.45, 0.32, 0.18, 0.08, 0.0, 0.0};
    for (size_t i = 0; i < std::size(tiers); ++i) {
        const int64_t t = tiers[i];
        EXPECT_DOUBLE_EQ(DEFAULTS.matrix_tier_multiplier(t), matrix[i]) << t;
        EXPECT_DOUBLE_EQ(DEFAULTS.tier_bo_multiplier(t), bo[i]) << t;
        EXPECT_DOUBLE_EQ(DEFAULTS.tier_dou_weight(t), dou[i]) << t;
        EXPECT_DOUBLE_EQ(DEFAULTS.base_tier_multiplier(t), base[i]) << t;
        EXPECT_DOUBLE_EQ(DEFAULTS.processing_blank_base_score(t), blank[i]) << t;
    }
}

TEST(StoneValueTuningLookups, EmptiedListsGiveNeutralValues) {
    StoneValueTuning t = DEFAULTS.duplicate_runtime();
    t.matrix_blank_tier_multipliers.clear();
    t.processing_blank_base_scores.clear();
    t.tier_bo_weight_multipliers.clear();
    t.tier_dou_weights.clear();
    t.base_tier_multipliers.clear();
    t.color_band_base_values.clear();
    // Multipliers fall back to 1.0 and added scores or weights to 0.0, so an empty list neither
    // scales nor adds anything and no lookup reads past its end.
    EXPECT_DOUBLE_EQ(t.matrix_tier_multiplier(2), 1.0);
    EXPECT_DOUBLE_EQ(t.processing_blank_base_score(2), 0.0);
    EXPECT_DOUBLE_EQ(t.tier_bo_multiplier(2), 1.0);
    EXPECT_DOUBLE_EQ(t.tier_dou_weight(2), 0.0);
    EXPECT_DOUBLE_EQ(t.base_tier_multiplier(2), 1.0);
    EXPECT_DOUBLE_EQ(t.color_value_for_band_count(3), 0.0);
    // Having no bands is answered before the list is looked at, so it stays 1.0 although the list
    // is empty.
    EXPECT_DOUBLE_EQ(t.color_value_for_band_count(0), 1.0);
    // Without a colour value the bands leave the blank matrix whole (0.5 x 1.0 x 0.55).
    EXPECT_NEAR(t.block_value_for_counts(0, 0, 0, 3), 0.275, 1e-12);
}

TEST(StoneValueTuningLookups, ProcessingMultipliersClampTheScore) {
    // The raw multiplier is 1 + 0.4 x score and the collector one 1 + 2 x score, with the score
    // clamped into 0..1 first: 0.5 gives 1.2 and 0.25 gives 1.5.
    const std::pair<double, double> raw[] = {{1.0, 1.4}, {-0.5, 1.0}, {0.5, 1.2}, {7.0, 1.4}};
    for (const auto& [score, want] : raw) EXPECT_NEAR(DEFAULTS.processing_raw_multiplier(score), want, 1e-12) << score;
    const std::pair<double, double> collector[] = {{1.0, 3.0}, {-0.5, 1.0}, {0.25, 1.5}, {7.0, 3.0}};
    for (const auto& [score, want] : collector) {
        EXPECT_NEAR(DEFAULTS.processing_collector_multiplier(score), want, 1e-12) << score;
    }
}

TEST(StoneValueTuningLookups, BaseScaleFollowsLayerKind) {
    struct Case {
        int64_t layout, subtype;
        double want;
    };
    // The subtype counts only for layout 0, where any value other than 0 and 1, even a negative
    // one, shares 0.65. Layouts 1 and 2 have one scale each, and an unknown layout gets a neutral
    // 1.0.
    const Case cases[] = {{0, 0, 0.9}, {0, 1, 1.0},  {0, 2, 0.65}, {0, 9, 0.65}, {0, -1, 0.65},
                          {1, 0, 0.62}, {1, 2, 0.62}, {2, 1, 0.5},  {3, 0, 1.0},  {-1, 0, 1.0}};
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(DEFAULTS.base_scale_for_kind(c.layout, c.subtype), c.want) << c.layout << "/" << c.subtype;
    }
    // A local type is enough because the lookup needs only these two members from whatever layer
    // it is given.
    struct Layer {
        int64_t layout_type = 0;
        int64_t subtype = 1;
    };
    Layer crack;
    crack.layout_type = 2;
    EXPECT_DOUBLE_EQ(DEFAULTS.base_scale_for_layer(Layer{}), 1.0);
    EXPECT_DOUBLE_EQ(DEFAULTS.base_scale_for_layer(crack), 0.5);
}

TEST(StoneValueTuningRecord, CopyOwnsItsLists) {
    StoneValueTuning source = StoneValueTuning::default_tuning();
    StoneValueTuning copy = source.duplicate_runtime();
    // Covers an element write, a growing list and a plain number, so a list shared between the two
    // tunings would show up in the source.
    copy.base_tier_weights[0] = 99.0;
    copy.color_band_weights.push_back(7.0);
    copy.auto_open_ratio = 0.5;
    EXPECT_DOUBLE_EQ(source.base_tier_weights[0], 15.0);
    EXPECT_EQ(source.color_band_weights.size(), 15u);
    EXPECT_DOUBLE_EQ(source.auto_open_ratio, 0.962);
    // Comparing the dumps covers each dumped field, so a dumped field that the duplicate loses
    // fails here once its value differs from a fresh one.
    EXPECT_EQ(source.duplicate_runtime().to_json(), source.to_json());
}

TEST(StoneValueTuningRecord, DumpListsEveryFieldInDeclarationOrder) {
    const eng::Json dump = DEFAULTS.to_json();
    ASSERT_TRUE(dump.is_object());
    // Adding or removing a dumped field changes this count, and a new first or last field also
    // changes the key checks below.
    EXPECT_EQ(dump.size(), 136u);
    EXPECT_EQ(dump.begin().key(), "seed_water_presence_chance");
    EXPECT_EQ((--dump.end()).key(), "base_scale_lie");
    // The keys are collected in iteration order, so these checks need a JSON type that keeps
    // insertion order; one that sorts its keys would fail them.
    std::vector<std::string> keys;
    for (auto it = dump.begin(); it != dump.end(); ++it) keys.push_back(it.key());
    // Neighbours across section borders keep their places.
    auto at = [&](const std::string& k) { return std::find(keys.begin(), keys.end(), k) - keys.begin(); };
    // A missing key yields the size of the list, so if the first name of a pair is absent, the
    // position plus one is past every possible result and the check fails.
    EXPECT_EQ(at("high_price_max_multiplier") + 1, at("zhong_shui_bo_coeff"));
    EXPECT_EQ(at("jewelry_matrix_value_scale") + 1, at("processing_material_high_seed_weight"));
    EXPECT_EQ(at("mask_coverage_threshold") + 1, at("base_scale_bo"));
    EXPECT_EQ(dump["purchase_price_floor"], 80);
    // Checked apart from the value, since comparing with 80 need not tell an integer from 80.0.
    EXPECT_TRUE(dump["purchase_price_floor"].is_number_integer());
    EXPECT_EQ(dump["early_market_guarantee_enabled"], true);
    EXPECT_EQ(dump["color_band_weights"].size(), 15u);
}

}  // namespace
