/*
 * Tests how one day's market is put together: base stones, then on early days a guarantee that
 * something is affordable, then one featured stone in a base slot, then dearer extras at the end.
 * Markets depend on day, seed, tuning, field and level, so most tests generate the same market
 * twice with one setting changed and compare slot by slot. The asynchronous twin must give the
 * same stones as the synchronous one however its work is sliced, and its progress messages show
 * which stages ran.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/numbers.h"
#include "systems/runtime/stone_generator.h"
#include "systems/runtime/stone_generator_test_support.h"

namespace {

using eng::Json;
using lm::StoneData;
using lm::StoneGenerator;
using lm::StoneValueTuning;
using lm::testing_generator::drive_to_end;
using lm::testing_generator::expect_same_market;
using lm::testing_generator::RunningLoop;
using Market = std::vector<StoneData>;
using Progress = std::vector<std::pair<double, std::string>>;

// Giving the same minimum and maximum fixes the number of base stones, which takes that random
// choice out of a test.
Json field_with_counts(int64_t min_count, int64_t max_count) {
    return Json{{"economy", {{"daily_stone_min_count", min_count}, {"daily_stone_max_count", max_count}}}};
}

// Only the base slots: no guarantee, no featured stone, no extras.
StoneValueTuning plain_tuning() {
    StoneValueTuning t = StoneValueTuning::default_tuning();
    t.early_market_guarantee_enabled = false;
    t.featured_channel_refresh_enabled = false;
    // A share of zero switches the extras off, so the market size equals the base count.
    t.high_price_extra_share = 0.0;
    return t;
}

// Sums the four kinds of content; zero means a blank stone, which cannot count as playable
// whatever its price.
int64_t material(const StoneData& s) { return s.bo_count + s.nuo_count + s.dou_count + s.color_band_count; }

// Playable on days 1..3 of the built-in field (starting cash 3666) with the default ratios.
bool playable(const StoneData& s, int64_t day) {
    const double cash_share[] = {0.45, 0.55, 0.65};
    const double min_ratio[] = {0.55, 0.5, 0.45};
    // Days before 1 use the first limits and days after 3 the last.
    const size_t d = static_cast<size_t>(eng::clampi(day - 1, 0, 2));
    // On day 1 the price may reach 3666 * 0.45 = 1649.7, and a stone at 1000 must be worth at
    // least 550. The max keeps the divisor at 1 or more.
    return s.purchase_price > 0 && material(s) > 0 && static_cast<double>(s.purchase_price) <= 3666.0 * cash_share[d] &&
           s.true_value / std::max(1.0, static_cast<double>(s.purchase_price)) >= min_ratio[d];
}

int64_t badge_count(const Market& m) {
    int64_t n = 0;
    for (const auto& s : m) n += !s.market_badge_text.empty();
    return n;
}

// Runs the asynchronous twin to its end inside the call. Tuning, field and progress are borrowed
// from the caller, and finishing the job before returning means that none of them has to outlive
// this function.
Market run_async(int64_t day, int64_t seed, const StoneValueTuning* tuning, const Json& field, int64_t level,
                 int64_t budget, Progress* progress = nullptr, int64_t* frames = nullptr) {
    // The loop must exist before the task is created: without one the generator doesn't wait for
    // frames and completes at once.
    RunningLoop loop;
    StoneGenerator::ProgressCallback cb;
    // With no progress list the callback stays empty, which covers the case of a caller who wants
    // no reports.
    if (progress) cb = [progress](double f, const std::string& m) { progress->emplace_back(f, m); };
    eng::Task<Market> task = StoneGenerator::generate_day_stones_async(day, seed, tuning, field, level, budget, cb);
    const int64_t n = drive_to_end(task);
    if (frames) *frames = n;
    EXPECT_TRUE(task.done());
    // The task is a local, so the market is moved out of it before it goes away.
    return std::move(task.result());
}

// ---- Both twins ---------------------------------------------------------------------------------

TEST(DayMarket, SyncAndAsyncTwinsGiveTheSameMarketWithEveryBudget) {
    struct Case {
        int64_t day, seed, level;
    };
    // Covers days with and without the early guarantee, level zero and raised levels, and a seed
    // close to the top of the 32-bit range.
    const Case cases[] = {{1, 230521, 0}, {2, 77, 3}, {4, 5, 0}, {1, 4294967000LL, 10}};
    for (const Case& c : cases) {
        SCOPED_TRACE("day " + std::to_string(c.day) + " seed " + std::to_string(c.seed));
        const Market sync = StoneGenerator::generate_day_stones(c.day, c.seed, nullptr, Json::object(), c.level);
        ASSERT_GE(sync.size(), 4u);
        // Budget 0 turns slicing by time off, 1 forces frequent breaks and 8 is a moderate
        // setting; none may alter the stones.
        for (int64_t budget : {0, 1, 8}) {
            int64_t frames = 0;
            const Market async = run_async(c.day, c.seed, nullptr, Json::object(), c.level, budget, nullptr, &frames);
            expect_same_market(sync, async);
            EXPECT_GE(frames, static_cast<int64_t>(sync.size()));  // a frame break after every stone
        }
        // With no main loop the twin finishes within the call.
        eng::Task<Market> task = StoneGenerator::generate_day_stones_async(c.day, c.seed, nullptr, Json::object(), c.level);
        // Done on return, so the result can be read without driving the task.
        ASSERT_TRUE(task.done());
        expect_same_market(sync, task.result());
    }
}

TEST(DayMarket, ProgressReportsFollowTheStages) {
    Progress progress;
    const Market m = run_async(1, 230521, nullptr, Json::object(), 0, 8, &progress);
    ASSERT_FALSE(progress.empty());
    for (const auto& [f, msg] : progress) {
        EXPECT_GE(f, 0.0);
        EXPECT_LE(f, 1.0);
    }
    // Both 3 and 4 base stones bring 2 extras, so a total of 5 means 3 base stones and a total of
    // 6 means 4.
    const int64_t base = m.size() == 5 ? 3 : 4;
    // The first report comes before any stone is finished, hence stone 1 at fraction 0.
    EXPECT_EQ(progress.front().second, "挑原石 1/" + std::to_string(base));
    EXPECT_EQ(progress.front().first, 0.0);
    auto index_of = [&](const std::string& msg) {
        for (size_t i = 0; i < progress.size(); ++i)
            if (progress[i].second == msg) return static_cast<int64_t>(i);
        // A message that was not reported gives -1, which can't be greater than an earlier stage's
        // index.
        return int64_t{-1};
    };
    // Day 1: the guarantee applies (even when no attempt is needed), then the featured channel, then extras.
    EXPECT_LT(index_of("早市货摊就绪"), index_of("筛直售好货"));
    EXPECT_LT(index_of("筛直售好货"), index_of("直售石上架"));
    EXPECT_LT(index_of("直售石上架"), index_of("加挑高价货 1/2"));
    EXPECT_LT(index_of("加挑高价货 2/2"), index_of("高价货上架"));
    EXPECT_EQ(progress.back(), std::make_pair(1.0, std::string("原石备齐")));

    Progress day4;
    // Day 4 lies past the three early days, so the guarantee stage must not report at all.
    run_async(4, 230521, nullptr, Json::object(), 0, 0, &day4);
    for (const auto& [f, msg] : day4) EXPECT_NE(msg, "早市货摊就绪");
}

TEST(DayMarket, SpentBudgetsSliceStonesAcrossFrames) {
    // The clock advances by a fixed step whenever it is read, so the number of slices doesn't
    // depend on how fast the machine is.
    lm::testing_generator::SteppingClock clock(100);  // a 1 ms budget lasts 10 budget tests
    int64_t frames_budgeted = 0;
    int64_t frames_unbudgeted = 0;
    const Market a = run_async(1, 9, nullptr, Json::object(), 0, 1, nullptr, &frames_budgeted);
    const Market b = run_async(1, 9, nullptr, Json::object(), 0, 0, nullptr, &frames_unbudgeted);
    // Slicing inside a stone must not disturb its random sequence.
    expect_same_market(a, b);
    // Without a budget the breaks fall between stones; the large factor proves that single stones
    // are split too.
    EXPECT_GT(frames_budgeted, 20 * frames_unbudgeted);
}

// ---- Base slots ---------------------------------------------------------------------------------

TEST(DayMarket, BaseCountStaysInTheFieldRangeAndExtraSlotsKeepEarlierSeeds) {
    const StoneValueTuning tuning = plain_tuning();
    const Market three = StoneGenerator::generate_day_stones(1, 42, &tuning, field_with_counts(3, 3));
    const Market four = StoneGenerator::generate_day_stones(1, 42, &tuning, field_with_counts(4, 4));
    ASSERT_EQ(three.size(), 3u);
    ASSERT_EQ(four.size(), 4u);
    // A slot's seed must not depend on how many slots there are, so raising the count adds a stone
    // at the end and leaves the earlier ones alone.
    for (size_t i = 0; i < 3; ++i) EXPECT_EQ(three[i].seed, four[i].seed);
    bool saw3 = false;
    bool saw4 = false;
    for (int64_t seed = 0; seed < 40; ++seed) {
        // No field is passed, so the built-in range of 3 to 4 applies.
        const size_t n = StoneGenerator::generate_day_stones(2, seed, &tuning).size();
        EXPECT_TRUE(n == 3 || n == 4) << n;
        saw3 = saw3 || n == 3;
        saw4 = saw4 || n == 4;
    }
    // Guards against a count stuck at one end, which the range check alone would accept.
    EXPECT_TRUE(saw3 && saw4);
}

TEST(DayMarket, EmptyCountSkipsEveryStage) {
    Progress progress;
    const Market m = run_async(1, 3, nullptr, field_with_counts(0, 0), 0, 8, &progress);
    EXPECT_TRUE(m.empty());
    // With no base stones there is nothing to guarantee, feature or add to, so the closing report
    // is the only one.
    ASSERT_EQ(progress.size(), 1u);
    EXPECT_EQ(progress[0].second, "原石备齐");
}

TEST(DayMarket, StoneSeedsStayWithin32Bits) {
    // Both ends of the 64-bit range, a negative value and one with its only set bit above the low
    // 32 are mixed into stone seeds; none may overflow the result or make it negative.
    const int64_t run_seeds[] = {0, 4294967295LL, -1, std::numeric_limits<int64_t>::max(),
                                 std::numeric_limits<int64_t>::min(), int64_t{1} << 40};
    for (int64_t run_seed : run_seeds) {
        for (int64_t day : {1, 5}) {
            for (const StoneData& s : StoneGenerator::generate_day_stones(day, run_seed)) {
                EXPECT_GE(s.seed, 0);
                EXPECT_LE(s.seed, 4294967295LL);
                // The variant follows from the seed by a remainder that is not negative: seed 33
                // gives variant 1.
                EXPECT_EQ(s.variant_index, eng::posmod(s.seed, 32));
            }
        }
    }
}

TEST(DayMarket, CallerTuningIsNeverChanged) {
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    // The whole tuning is compared as text, so a change to any field that is written to JSON shows
    // up. A raised level is used because its adjustments must go to a copy.
    const std::string before = tuning.to_json().dump();
    StoneGenerator::generate_day_stones(1, 11, &tuning, Json::object(), 4);
    EXPECT_EQ(tuning.to_json().dump(), before);
}

// ---- Early-market guarantee ---------------------------------------------------------------------

TEST(DayMarket, EarlyGuaranteeReplacesAStoneWhenNoneIsPlayable) {
    // Base stones without any material are never playable.
    StoneValueTuning tuning = plain_tuning();
    tuning.early_market_guarantee_enabled = true;
    // With both chances at zero the base stones hold no material, so none is playable and the
    // guarantee has to step in.
    tuning.seed_water_presence_chance = 0.0;
    tuning.color_band_presence_chance = 0.0;
    for (int64_t seed = 1; seed <= 12; ++seed) {
        Progress progress;
        const Market m = run_async(1, seed, &tuning, Json::object(), 0, 0, &progress);
        int64_t attempts = 0;
        for (const auto& p : progress) attempts += p.second == "整理早市货摊";
        // One candidate is enough: the attempt is reported a single time whether or not it turns
        // out playable.
        EXPECT_EQ(attempts, 1);
        int64_t with_material = 0;
        for (const StoneData& s : m) {
            if (material(s) == 0) continue;
            ++with_material;
            // A candidate that became playable is priced into the day's range.
            if (playable(s, 1)) {
                // 3666 * 0.45 = 1649.7, rounded down to whole money.
                EXPECT_LE(s.purchase_price, 1649);
                // The price is also held to the value ratio: a stone worth 550 may cost at most
                // 1000. The tiny margin absorbs rounding in the division.
                EXPECT_LE(static_cast<double>(s.purchase_price), s.true_value / 0.55 + 1e-9);
            }
        }
        // The candidate is the one stone that can hold material here. Finding exactly one shows
        // that it replaced a single blank stone even in runs where it isn't playable itself.
        EXPECT_EQ(with_material, 1);

        // On day 4 the switch must make no difference, because the guarantee covers days 1 to 3.
        StoneValueTuning off = tuning;
        off.early_market_guarantee_enabled = false;
        expect_same_market(StoneGenerator::generate_day_stones(4, seed, &tuning),
                           StoneGenerator::generate_day_stones(4, seed, &off), false);
    }
}

TEST(DayMarket, UnplayableCandidateCapsTheCheapestStoneWithMaterialInPlace) {
    // Material everywhere, nothing worth anything, prices far above the starting cash.
    StoneValueTuning tuning = plain_tuning();
    tuning.early_market_guarantee_enabled = true;
    // Every base stone now has material, so there is one to fall back on when the candidate fails.
    tuning.seed_water_presence_chance = 1.0;
    // These zeros take the value out of every kind of content, so no price can meet the value
    // ratio and the candidate stays unplayable.
    tuning.zhong_shui_bo_coeff = tuning.zhong_shui_nuo_coeff = tuning.zhong_shui_dou_coeff = 0.0;
    tuning.color_band_base_values = {0.0};
    tuning.matrix_blank_base_value = 0.0;
    // Lifts prices far beyond the day-1 limit, so the cap must visibly change one of them.
    tuning.base_area_price = 100000.0;
    StoneValueTuning off = tuning;
    off.early_market_guarantee_enabled = false;
    for (int64_t seed = 1; seed <= 6; ++seed) {
        const Market before = StoneGenerator::generate_day_stones(1, seed, &off);
        const Market after = StoneGenerator::generate_day_stones(1, seed, &tuning);
        ASSERT_EQ(before.size(), after.size());
        size_t cheapest = 0;
        for (size_t i = 1; i < before.size(); ++i) {
            // The strict comparison keeps the first of equally cheap stones, and the expected slot
            // rests on that choice.
            if (before[i].purchase_price < before[cheapest].purchase_price) cheapest = i;
        }
        for (size_t i = 0; i < after.size(); ++i) {
            EXPECT_EQ(after[i].seed, before[i].seed);  // the candidate was dropped
            // The fallback touches one price and nothing else: the cheapest stone drops to the
            // day-1 limit of 1649 while the others keep theirs.
            EXPECT_EQ(after[i].purchase_price, i == cheapest ? 1649 : before[i].purchase_price);
        }
    }
}

// ---- Featured channel ---------------------------------------------------------------------------

TEST(DayMarket, ExactlyOneFeaturedStoneTakesABaseSlot) {
    for (int64_t seed = 100; seed < 115; ++seed) {
        for (int64_t day : {1, 2, 6}) {
            const Market m = StoneGenerator::generate_day_stones(day, seed);
            ASSERT_TRUE(m.size() == 5 || m.size() == 6) << m.size();
            // Base stones come first, so this is also the index where the extras begin.
            const size_t base = m.size() == 5 ? 3 : 4;  // 3 or 4 base stones bring 2 extras
            ASSERT_EQ(badge_count(m), 1);
            for (size_t i = 0; i < m.size(); ++i) {
                // Names depend on the slot as well as the seed, so a stone put into a slot later
                // must be named for that slot.
                EXPECT_EQ(m[i].display_name, StoneGenerator::generate_display_name(m[i].seed, static_cast<int64_t>(i)));
                if (m[i].market_badge_text.empty()) continue;
                // The badge belongs to a base slot; an extra must not carry it.
                EXPECT_LT(i, base);
                EXPECT_EQ(m[i].market_badge_text, "渠道优选");
                EXPECT_EQ(m[i].market_badge_note, "比普通货更好 · 底材种色裂相已筛过");
            }
        }
    }
}

TEST(DayMarket, FeaturedChannelSparesTheOnlyPlayableStone) {
    // The two tunings differ in the featured switch alone, and extras are off in both, so any
    // difference between the markets comes from the featured channel.
    StoneValueTuning without = StoneValueTuning::default_tuning();
    without.featured_channel_refresh_enabled = false;
    without.high_price_extra_share = 0.0;
    StoneValueTuning with = without;
    with.featured_channel_refresh_enabled = true;
    int64_t cases = 0;
    for (int64_t seed = 0; seed < 30; ++seed) {
        for (int64_t day = 1; day <= 3; ++day) {
            const Market before = StoneGenerator::generate_day_stones(day, seed, &without);
            const Market after = StoneGenerator::generate_day_stones(day, seed, &with);
            ASSERT_EQ(before.size(), after.size());
            int64_t playable_count = 0;
            size_t playable_slot = 0;
            for (size_t i = 0; i < before.size(); ++i) {
                if (playable(before[i], day)) {
                    ++playable_count;
                    // Holds the last playable slot found, which is used below only when there is
                    // exactly one.
                    playable_slot = i;
                }
            }
            size_t featured = 0;
            int64_t changed = 0;
            for (size_t i = 0; i < after.size(); ++i) {
                if (!after[i].market_badge_text.empty()) featured = i;
                // A different seed marks a replaced stone.
                changed += after[i].seed != before[i].seed;
            }
            EXPECT_LE(changed, 1);  // the market never grows; one slot is replaced
            if (playable_count == 1) {
                ++cases;
                // Replacing the one stone the player can afford would undo the early guarantee, so
                // the channel must take another slot.
                EXPECT_NE(featured, playable_slot) << "seed " << seed << " day " << day;
            }
        }
    }
    // Makes sure the case under test came up often enough; without it the loop could pass having
    // checked nothing.
    EXPECT_GT(cases, 10);
}

// ---- High-price extras --------------------------------------------------------------------------

TEST(HighPriceExtras, CountFollowsTheShare) {
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    // The table equals half the base count rounded up: 3 gives 2 and 5 gives 3.
    const int64_t expected[] = {0, 1, 1, 2, 2, 3, 3};
    for (int64_t base = 0; base <= 6; ++base) EXPECT_EQ(StoneGenerator::high_price_extra_count(base, &tuning), expected[base]);
    EXPECT_EQ(StoneGenerator::high_price_extra_count(-3, &tuning), 0);
    // Without a tuning there is no share, so there are no extras.
    EXPECT_EQ(StoneGenerator::high_price_extra_count(4, nullptr), 0);
    for (double share : {0.0, -1.0}) {
        StoneValueTuning t = tuning;
        t.high_price_extra_share = share;
        EXPECT_EQ(StoneGenerator::high_price_extra_count(4, &t), 0);
    }
    StoneValueTuning tiny = tuning;
    tiny.high_price_extra_share = 0.01;
    // Any positive share brings at least one extra: 1 * 0.01 is rounded up to 1.
    EXPECT_EQ(StoneGenerator::high_price_extra_count(1, &tiny), 1);
}

TEST(HighPriceExtras, MultiplierScalesOnlyThePriceOfExtrasAfterTheBaseSlots) {
    StoneValueTuning one = StoneValueTuning::default_tuning();
    // With equal ends the multiplier is fixed, so this market shows the extras at their unscaled
    // prices.
    one.high_price_min_multiplier = one.high_price_max_multiplier = 1.0;
    StoneValueTuning fixed = one;
    fixed.high_price_min_multiplier = fixed.high_price_max_multiplier = 1.5;
    for (int64_t seed = 0; seed < 8; ++seed) {
        const Market plain = StoneGenerator::generate_day_stones(2, seed, &one);
        const Market scaled = StoneGenerator::generate_day_stones(2, seed, &fixed);
        ASSERT_EQ(plain.size(), scaled.size());
        const size_t base = plain.size() == 5 ? 3 : 4;
        for (size_t i = 0; i < plain.size(); ++i) {
            // Value is untouched, so the multiplier makes an extra dearer without making it
            // better.
            EXPECT_EQ(scaled[i].true_value, plain[i].true_value);
            // Halves round away from zero, so 333 * 1.5 = 499.5 becomes 500, and the price can't
            // fall below 1.
            const int64_t expected =
                i < base ? plain[i].purchase_price
                         : std::max<int64_t>(1, eng::round_half_away(1.5 * static_cast<double>(plain[i].purchase_price)));
            EXPECT_EQ(scaled[i].purchase_price, expected) << "slot " << i;
        }
    }
}

TEST(HighPriceExtras, MultiplierIsSeededAndBounded) {
    const StoneValueTuning tuning = StoneValueTuning::default_tuning();
    for (int64_t slot = 3; slot < 9; ++slot) {
        const double m = StoneGenerator::high_price_extra_multiplier(2, 77, 1, slot, &tuning);
        EXPECT_GE(m, 1.5);
        EXPECT_LE(m, 2.0);
        // Exact equality is right here: the same arguments must rebuild the same number, not
        // merely a close one.
        EXPECT_EQ(m, StoneGenerator::high_price_extra_multiplier(2, 77, 1, slot, &tuning));
    }
    // A missing tuning gives the neutral factor 1.
    EXPECT_EQ(StoneGenerator::high_price_extra_multiplier(2, 77, 1, 3, nullptr), 1.0);
    StoneValueTuning inverted = tuning;
    inverted.high_price_min_multiplier = 3.0;
    inverted.high_price_max_multiplier = 1.0;  // the maximum is raised to the minimum
    EXPECT_EQ(StoneGenerator::high_price_extra_multiplier(2, 77, 1, 3, &inverted), 3.0);

    StoneData stone;
    // Zero times any factor is still zero, so the 1 expected below comes from the lower limit on
    // the price.
    stone.purchase_price = 0;
    StoneGenerator::apply_high_price_extra_multiplier(&stone, 2, 77, 1, 3, &tuning);
    EXPECT_EQ(stone.purchase_price, 1);
    // A null stone is accepted and ignored.
    StoneGenerator::apply_high_price_extra_multiplier(nullptr, 2, 77, 1, 3, &tuning);
    stone.purchase_price = 500;
    StoneGenerator::apply_high_price_extra_multiplier(&stone, 2, 77, 1, 3, nullptr);
    // With no tuning the price stays as it was.
    EXPECT_EQ(stone.purchase_price, 500);
}

TEST(DayMarket, ExtraFeaturedSlotTestIsSeeded) {
    StoneValueTuning never = StoneValueTuning::default_tuning();
    // A chance of 0 must fail and a chance of 1 must pass on every day, which pins both ends of
    // the comparison with the random draw.
    never.featured_channel_extra_chance = 0.0;
    StoneValueTuning always = never;
    always.featured_channel_extra_chance = 1.0;
    int64_t passes = 0;
    for (int64_t day = 1; day <= 40; ++day) {
        EXPECT_FALSE(StoneGenerator::_featured_channel_should_add_extra(day, 5, 0, &never));
        EXPECT_TRUE(StoneGenerator::_featured_channel_should_add_extra(day, 5, 0, &always));
        // A null tuning is accepted here and falls back to a chance strictly between the two ends,
        // as the counts below show.
        const bool pass = StoneGenerator::_featured_channel_should_add_extra(day, 5, 0, nullptr);
        EXPECT_EQ(pass, StoneGenerator::_featured_channel_should_add_extra(day, 5, 0, nullptr));
        passes += pass;
    }
    // Loose limits, 6 to 34 passes in 40 days: enough to show that the answer varies with the day
    // without tying the test to an exact chance.
    EXPECT_GT(passes, 5);
    EXPECT_LT(passes, 35);
}

}  // namespace
