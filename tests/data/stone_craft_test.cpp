// Placed moulds on a stone: ids, clamping, the two evaluations and their reasons, the cross-mould refresh,
// crack repair and the slow-work lines.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "data/craft_test_support.h"
#include "data/stone_data.h"
#include "engine/core/clock.h"

namespace {

using craft_testing::CatalogueScope;
using craft_testing::crack_at;
using eng::Vec2f;
using lm::CraftShapeData;
using lm::StoneData;
using lm::StoneLayerData;
using CrackSize = StoneLayerData::CrackSize;

const std::string SHELL = CraftShapeData::FIT_REASON_OUTSIDE_SHELL;
const std::string CRACK = CraftShapeData::FIT_REASON_ON_CRACK;
const std::string OVERLAP = CraftShapeData::FIT_REASON_OVERLAP;
const std::string MISSING = CraftShapeData::FIT_REASON_NO_BLUEPRINT;

// The catalogue scope is declared before the stone, so it is constructed first and destroyed last;
// the stone is then opened, used and torn down while the test blueprints are in force. The derived
// perf fixture reuses the same pair.
class StoneCraftTest : public ::testing::Test {
protected:
    CatalogueScope catalogue{craft_testing::test_catalogue()};
    StoneData stone = craft_testing::opened_stone();

    // Places the first blueprint with the short form of the add call. The stone owns the mould and
    // the returned pointer is a view into it, so it must not be used after that mould is removed
    // or the list is cleared.
    CraftShapeData* add_box(float x, float y) { return stone.add_craft_shape(0, Vec2f(x, y)); }
    // Goes through the update by id and hands back the mould's own scale and rotation, so the
    // position is the one input that changes. The trailing flags keep their defaults, which means
    // a full evaluation of the moved mould plus the refresh of its neighbours.
    CraftShapeData* move(CraftShapeData* shape, float x, float y) {
        return stone.update_craft_shape(shape->instance_id, {x, y}, shape->scale, shape->rotation);
    }
};

TEST(CraftShapeRecord, EvaluationsStoreTheirFieldsAndTheFitOnlyFormKeepsTheValues) {
    CraftShapeData shape;
    shape.value_pending = true;
    shape.region_value = 5.0;
    // A default evaluation carries no reason and is not valid, and it overwrites everything: 5.0
    // falls to 0.0, while the two factors go to the neutral 1.0 rather than 0.
    shape.apply_evaluation(lm::CraftShapeEvaluation());
    EXPECT_FALSE(shape.is_valid);
    EXPECT_EQ(shape.invalid_reason, "");
    EXPECT_EQ(shape.region_value, 0.0);
    EXPECT_EQ(shape.crack_penalty, 1.0);
    EXPECT_EQ(shape.perfect_multiplier, 1.0);
    EXPECT_FALSE(shape.value_pending);

    lm::CraftShapeEvaluation full;
    full.valid = true;
    full.region_value = 12.5;
    full.small_crack_points = 2;
    full.crack_penalty = 0.59;
    full.seed_coverage = 0.8;
    shape.apply_evaluation(full);
    lm::CraftFitResult fit;
    fit.reason = OVERLAP;
    // The fit result replaces validity and reason alone. The value 12.5, the 2 crack points and
    // the 0.59 penalty stay from the full evaluation before it, and the pending flag marks them as
    // out of date.
    shape.apply_fit_only_evaluation(fit);
    EXPECT_FALSE(shape.is_valid);
    EXPECT_EQ(shape.invalid_reason, OVERLAP);
    EXPECT_EQ(shape.region_value, 12.5);
    EXPECT_EQ(shape.small_crack_points, 2);
    EXPECT_EQ(shape.crack_penalty, 0.59);
    EXPECT_TRUE(shape.value_pending);

    // A duplicate carries the stored values but gets an identity of its own, so the two records
    // can be told apart even while their contents are equal.
    const CraftShapeData copy = shape.duplicate_runtime();
    EXPECT_NE(copy.identity(), shape.identity());
    EXPECT_EQ(copy.region_value, 12.5);
}

TEST_F(StoneCraftTest, IdsCountUpAcrossRemovalAndRestartAfterClear) {
    const CraftShapeData* first = add_box(0.3f, 0.5f);
    const CraftShapeData* second = add_box(0.7f, 0.5f);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->instance_id, 1);
    EXPECT_EQ(first->sorting_order, 0);
    EXPECT_EQ(second->instance_id, 2);
    EXPECT_EQ(second->sorting_order, 1);
    EXPECT_TRUE(stone.remove_craft_shape(1));
    EXPECT_FALSE(stone.remove_craft_shape(1));
    // Id 1 is free again at this point but is not handed out twice, so an old id can't start to
    // name a different mould. The sorting order follows the number of moulds present instead: one
    // is left, so the new one gets 1.
    const CraftShapeData* third = add_box(0.3f, 0.5f);
    EXPECT_EQ(third->instance_id, 3);
    EXPECT_EQ(third->sorting_order, 1);
    EXPECT_EQ(stone.find_craft_shape(2), second);
    EXPECT_EQ(stone.find_craft_shape(1), nullptr);
    // Clearing also resets the id counter, which is why the next mould is 1 again; ids kept from
    // before a clear are therefore no longer unique.
    stone.clear_craft_shapes();
    EXPECT_TRUE(stone.craft_shapes.empty());
    EXPECT_EQ(add_box(0.5f, 0.5f)->instance_id, 1);
}

TEST_F(StoneCraftTest, AddAndUpdateClampThePlacementAndLeaveTheRotation) {
    // Out-of-range input is clamped, not refused: index 99 ends as blueprint 4 and (1.3, -0.2) as
    // (1.0, 0.0). The mould is still added, and its bad place shows up as a reason instead of a
    // null result.
    CraftShapeData* last = stone.add_craft_shape(99, Vec2f(1.3f, -0.2f));
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->blueprint_id, 4);
    EXPECT_EQ(last->position_uv, Vec2f(1.0f, 0.0f));
    EXPECT_EQ(last->invalid_reason, SHELL);

    lm::CraftPlacement placement;
    placement.position = {0.5f, 0.5f};
    placement.scale = 0.1;
    placement.rotation = 7.0;
    // The scale 0.1 is raised to the lower limit 0.5, while the rotation 7.0 comes back as given,
    // neither wrapped nor clamped. Adding runs the fit-only form, hence the pending flag beside an
    // untouched value and penalty.
    CraftShapeData* shape = stone.add_craft_shape(0, placement);
    EXPECT_EQ(shape->scale, 0.5);
    EXPECT_EQ(shape->rotation, 7.0);
    EXPECT_TRUE(shape->value_pending);
    EXPECT_EQ(shape->region_value, 0.0);
    EXPECT_EQ(shape->crack_penalty, 1.0);

    // Scale 4.0 is cut to the upper limit 1.0. With the default flags the update runs the full
    // form, which clears the pending flag and fills in a value.
    ASSERT_EQ(stone.update_craft_shape(shape->instance_id, {0.5f, 0.5f}, 4.0, -0.5), shape);
    EXPECT_EQ(shape->scale, 1.0);
    EXPECT_FALSE(shape->value_pending);
    const double value = shape->region_value;
    EXPECT_GT(value, 0.0);
    // The last flag selects the fit-only form: validity is decided anew for the new place and
    // scale, but the region value is still the one computed at (0.5, 0.5).
    stone.update_craft_shape(shape->instance_id, {0.52f, 0.5f}, 0.9, 0.0, true, true);
    EXPECT_TRUE(shape->value_pending);
    EXPECT_TRUE(shape->is_valid);
    EXPECT_EQ(shape->region_value, value);

    // Pointer maths that produced no number leaves the mould at the centre, unscaled and unturned.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // NaN fails every ordered comparison, so an ordinary clamp would let it through and it needs a
    // check of its own. Each coordinate is judged alone: x becomes 0.5 while 0.7 is kept. The
    // scale falls back to 0.83, not to either end of the 0.5 to 1.0 range.
    stone.update_craft_shape(shape->instance_id, {float(nan), 0.7f}, nan, nan);
    EXPECT_EQ(shape->position_uv, Vec2f(0.5f, 0.7f));
    EXPECT_EQ(shape->scale, 0.83);
    EXPECT_EQ(shape->rotation, 0.0);
    EXPECT_EQ(stone.update_craft_shape(42, {0.5f, 0.5f}, 1.0, 0.0), nullptr);
}

// The fit-only form tests shell, big cracks, then overlap on strided samples; the full form tests shell,
// overlap on polygons, then big crack points. Each case: the state, then the mould under test.
TEST_F(StoneCraftTest, ReasonOrderDiffersBetweenTheTwoEvaluations) {
    // An empty expected reason means the mould is valid in that form; the loop below derives the
    // expected validity from it.
    struct Case {
        const char* name;
        std::function<void(StoneData&)> setup;
        Vec2f at;
        std::string fit_only, full;
    };
    const Case cases[] = {
        {"inside, alone", [](StoneData&) {}, {0.5f, 0.5f}, "", ""},
        {"partly outside the shell and over a mould",
         [](StoneData& s) { s.add_craft_shape(0, Vec2f(0.18f, 0.5f)); }, {0.12f, 0.5f}, SHELL, SHELL},
        {"over a mould and a big crack",
         [](StoneData& s) {
             // The mould at 0.5 and the crack at 0.58 both touch the mould tested at 0.55, so two
             // reasons apply at once and the order of the tests decides which is reported: the
             // crack in the fit-only form, the overlap in the full form.
             s.add_craft_shape(0, Vec2f(0.5f, 0.5f));
             s.layers.push_back(crack_at(CrackSize::BIG, {0.58f, 0.5f}, {{0.58f, 0.5f, 0.03f}}));
         },
         {0.55f, 0.5f}, CRACK, OVERLAP},
        {"over a mould only", [](StoneData& s) { s.add_craft_shape(0, Vec2f(0.5f, 0.5f)); }, {0.55f, 0.5f}, OVERLAP,
         OVERLAP},
        {"on a big crack only",
         [](StoneData& s) { s.layers.push_back(crack_at(CrackSize::BIG, {0.3f, 0.5f}, {{0.3f, 0.5f, 0.03f}})); },
         {0.3f, 0.5f}, CRACK, CRACK},
        {"on small cracks only",
         [](StoneData& s) {
             // The other mould stands well away at 0.7, so the small crack is the one thing under
             // the tested mould. Small cracks lower the penalty factor but never make a mould
             // invalid.
             s.add_craft_shape(0, Vec2f(0.7f, 0.5f));
             s.layers.push_back(crack_at(CrackSize::SMALL, {0.3f, 0.5f}, {{0.3f, 0.5f, 0.05f}}));
         },
         {0.3f, 0.5f}, "", ""},
    };
    for (const Case& c : cases) {
        StoneData s = craft_testing::opened_stone();
        c.setup(s);
        CraftShapeData* shape = s.add_craft_shape(0, c.at);
        ASSERT_NE(shape, nullptr) << c.name;
        EXPECT_EQ(shape->invalid_reason, c.fit_only) << c.name;
        // The mould is already in the stone's list when it is evaluated again, so both forms have
        // to leave it out of the overlap test; otherwise the case with a lone mould would report
        // an overlap with itself.
        EXPECT_EQ(s.evaluate_craft_shape_fit_only(*shape).reason, c.fit_only) << c.name;
        const lm::CraftShapeEvaluation full = s.evaluate_craft_shape(*shape);
        EXPECT_EQ(full.reason, c.full) << c.name;
        EXPECT_EQ(full.valid, c.full.empty()) << c.name;
        // Outside the shell or over another mould, the full form stops before any value is worked
        // out, so the fields keep their neutral defaults.
        if (c.full == SHELL || c.full == OVERLAP) {
            EXPECT_EQ(full.region_value, 0.0) << c.name;
            EXPECT_EQ(full.crack_penalty, 1.0) << c.name;
        }
        // Big crack points are judged last, after the value has been gathered, so this invalid
        // mould still reports a value above zero. A value alone is therefore no sign of a valid
        // mould.
        if (c.full == CRACK) {
            EXPECT_GT(full.region_value, 0.0) << c.name;
            EXPECT_GT(full.big_crack_points, 0) << c.name;
        }
        EXPECT_EQ(full.perfect_multiplier, 1.0) << c.name;
    }
}

TEST_F(StoneCraftTest, WithoutABlueprintEverythingAnswersMissingMould) {
    CraftShapeData* shape = add_box(0.5f, 0.5f);
    // The inner scope puts an empty catalogue in place of the fixture's until the test ends. The
    // mould was added before it, which gives a placed mould whose blueprint can no longer be
    // found.
    CatalogueScope empty("{\"blueprints\": []}");
    EXPECT_EQ(stone.add_craft_shape(0, Vec2f(0.3f, 0.5f)), nullptr);
    EXPECT_EQ(stone.add_craft_shape(0), nullptr);
    EXPECT_EQ(stone.update_craft_shape(shape->instance_id, {0.4f, 0.4f}, 1.0, 0.0), nullptr);
    // The failed update must return before it writes anything, so the mould is still at its old
    // place.
    EXPECT_EQ(shape->position_uv, Vec2f(0.5f, 0.5f));
    EXPECT_EQ(stone.evaluate_craft_shape_fit_only(*shape).reason, MISSING);
    EXPECT_EQ(stone.evaluate_craft_shape(*shape).reason, MISSING);
    EXPECT_FALSE(stone.shape_is_valid({0.5f, 0.5f}, 1.0));
    // Without a blueprint the penalty is the neutral factor 1.0, so validity has to be asked for
    // separately.
    EXPECT_EQ(stone.shape_crack_penalty({0.5f, 0.5f}, 1.0), 1.0);
    EXPECT_FALSE(stone.has_available_auto_craft_position(0));
}

TEST_F(StoneCraftTest, MovingAMouldRefreshesOnlyTheNeighboursItFreedOrCovered) {
    // The first two boxes are 0.06 apart and overlap; the third is clear of both and invalid for a
    // different reason, so any change to it would betray a refresh that reaches too far.
    CraftShapeData* a = add_box(0.3f, 0.5f);
    CraftShapeData* b = add_box(0.36f, 0.5f);
    CraftShapeData* c = add_box(0.09f, 0.3f);
    stone.refresh_craft_shape_evaluations();
    ASSERT_EQ(b->invalid_reason, OVERLAP);
    ASSERT_EQ(c->invalid_reason, SHELL);
    c->value_pending = true;  // untouched moulds keep even this

    // The second box overlapped the old place of the moved one, so it is evaluated in full and
    // comes out valid with nothing pending.
    move(a, 0.7f, 0.5f);
    EXPECT_TRUE(a->is_valid);
    EXPECT_TRUE(b->is_valid);
    EXPECT_FALSE(b->value_pending);
    EXPECT_EQ(c->invalid_reason, SHELL);
    EXPECT_TRUE(c->value_pending);

    // Covering a valid neighbour flags it without touching its value or pending state.
    stone.update_craft_shape(b->instance_id, b->position_uv, b->scale, b->rotation, false, true);
    // The fit-only update just above made the neighbour pending while keeping its value, so both
    // the saved number and the flag can show whether covering it changes more than validity and
    // reason.
    const double value = b->region_value;
    move(a, 0.38f, 0.5f);
    EXPECT_EQ(a->invalid_reason, OVERLAP);
    EXPECT_FALSE(b->is_valid);
    EXPECT_EQ(b->invalid_reason, OVERLAP);
    EXPECT_EQ(b->region_value, value);
    EXPECT_TRUE(b->value_pending);

    // Removing without a refresh leaves the freed neighbour invalid until the next refresh.
    EXPECT_TRUE(stone.remove_craft_shape(a->instance_id, false));
    EXPECT_EQ(b->invalid_reason, OVERLAP);
    stone.refresh_craft_shape_evaluations();
    EXPECT_TRUE(b->is_valid);
}

TEST_F(StoneCraftTest, AllValidNeedsAMouldAndRefreshesFirst) {
    // A stone without moulds answers false, unlike the usual rule that a condition over an empty
    // list holds.
    EXPECT_FALSE(stone.all_craft_shapes_valid());
    CraftShapeData* a = add_box(0.3f, 0.5f);
    CraftShapeData* b = add_box(0.7f, 0.5f);
    // Both flags are set by hand on valid moulds; that they are cleared afterwards shows the
    // question runs the full form and not just the fit test.
    a->value_pending = b->value_pending = true;
    EXPECT_TRUE(stone.all_craft_shapes_valid());
    EXPECT_FALSE(a->value_pending || b->value_pending);
    b->position_uv = {0.32f, 0.5f};  // moved without an update: the refresh still sees it
    EXPECT_FALSE(stone.all_craft_shapes_valid());
}

TEST_F(StoneCraftTest, TrialMouldsAreTestedAgainstPlacedMouldsWithoutBeingAdded) {
    // The trial calls take a position, a scale and optionally a blueprint index, and work out
    // their answer without a list entry; the final size of 1 counts the box alone.
    EXPECT_TRUE(stone.shape_is_valid({0.5f, 0.5f}, 0.83));
    EXPECT_GT(stone.shape_region_value({0.5f, 0.5f}, 0.83), 0.0);
    EXPECT_EQ(stone.shape_perfect_multiplier({0.5f, 0.5f}, 0.83), 1.0);
    add_box(0.5f, 0.5f);
    EXPECT_FALSE(stone.shape_is_valid({0.52f, 0.5f}, 0.83));
    EXPECT_EQ(stone.shape_region_value({0.52f, 0.5f}, 0.83), 0.0);
    EXPECT_TRUE(stone.shape_is_valid({0.52f, 0.5f}, 0.83, 2));  // a mould without samples overlaps nothing
    EXPECT_EQ(stone.craft_shapes.size(), 1u);
}

TEST_F(StoneCraftTest, RepairRemovesEveryCrackAndLiftsThePenalty) {
    // The order of these layers matters: the references below are layer index times 1000 plus
    // point index, so 2000 names point 0 of the third layer, the big crack.
    stone.layers.push_back(craft_testing::seed_at(StoneLayerData::SeedSubtype::NUO, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.1f}}));
    stone.layers.push_back(crack_at(CrackSize::SMALL, {0.5f, 0.5f}, {{0.5f, 0.5f, 0.02f}}));
    stone.layers.push_back(crack_at(CrackSize::BIG, {0.3f, 0.5f}, {{0.3f, 0.5f, 0.03f}}));
    stone.small_crack_count = 1;
    stone.big_crack_count = 1;
    stone.crack_starts = {{0.1f, 0.1f}};
    stone.revealed_big_crack_refs = {2000};
    stone.revealed_big_cracks = 1;
    stone.block_stats.resize(lm::GameConfig::SCRATCH_BLOCK_COUNT);
    stone.block_stats[100].big_crack_refs = {2000};
    stone.block_stats[100].revealed_value = 3.5;
    stone.block_stats[200].revealed_value = 1.5;
    // 99.0 agrees with no block. After the repair the value is 3.5 + 1.5 = 5.0, which shows that
    // it is summed again from the blocks.
    stone.true_value = 99.0;
    CraftShapeData* cracked = add_box(0.3f, 0.5f);
    CraftShapeData* nicked = add_box(0.5f, 0.5f);
    // Adding leaves the penalty at 1.0 because it runs the fit-only form, so a full refresh is
    // needed before the nicked mould shows a penalty below 1.0.
    stone.refresh_craft_shape_evaluations();
    ASSERT_EQ(cracked->invalid_reason, CRACK);
    ASSERT_LT(nicked->crack_penalty, 1.0);
    // One entry for two cracks: the small one does not block. Asking before the repair also means
    // that a result kept from here would be noticed when the same question is asked afterwards.
    ASSERT_EQ(stone._ensure_blocking_crack_info().size(), 1u);

    EXPECT_TRUE(stone.repair_cracks());
    ASSERT_EQ(stone.layers.size(), 1u);
    EXPECT_FALSE(stone.layers[0].is_crack());
    EXPECT_TRUE(stone.block_stats[100].big_crack_refs.empty());
    EXPECT_EQ(stone.small_crack_count + stone.big_crack_count + stone.revealed_big_cracks, 0);
    EXPECT_TRUE(stone.crack_starts.empty() && stone.revealed_big_crack_refs.empty());
    EXPECT_TRUE(stone.repair_bonus);
    EXPECT_EQ(stone.true_value, 5.0);
    EXPECT_TRUE(stone._ensure_blocking_crack_info().empty());
    // No refresh is called in between, so the repair itself has to evaluate the moulds again once
    // the crack layers are gone.
    EXPECT_TRUE(cracked->is_valid);
    EXPECT_EQ(cracked->crack_penalty, 1.0);
    EXPECT_EQ(nicked->crack_penalty, 1.0);

    // Nothing left to remove: false, yet the moulds are evaluated again.
    nicked->value_pending = true;
    EXPECT_FALSE(stone.repair_cracks());
    EXPECT_FALSE(nicked->value_pending);
}

class CraftPerfLines : public StoneCraftTest {
protected:
    // Each reading of the clock moves it on by one step, so a measurement made of two readings
    // lasts exactly one step, whatever the real speed of the machine.
    void use_clock_step(int64_t step) {
        eng::Clock::set_usec_source_for_tests([this, step] { return _now += step; });
    }
    // The installed source captures the fixture by pointer, so it must be taken out before the
    // fixture is destroyed.
    void TearDown() override { eng::Clock::set_usec_source_for_tests(nullptr); }
    testing_support::LogCapture log;

private:
    // Kept across changes of the step, so the fake time goes on rising when a test installs a
    // second step.
    int64_t _now = 0;
};

TEST_F(CraftPerfLines, SlowRefreshesPrintOneLineAboveTheThreshold) {
    CraftShapeData* a = add_box(0.3f, 0.5f);
    // A refresh of exactly 2000us prints nothing and one of 2500us does, so this pair of steps
    // guards the threshold from both sides.
    use_clock_step(2000);
    stone.refresh_craft_shape_evaluations();
    move(a, 0.32f, 0.5f);
    EXPECT_EQ(log.lines().size(), 0u);  // one mould: the cross refresh returns at once

    add_box(0.36f, 0.5f);
    use_clock_step(2500);
    stone.refresh_craft_shape_evaluations();
    // The mould leaves 0.32, where it covered the box at 0.36, for the free place at 0.7. That
    // frees one neighbour, hence reeval=1 among n=2.
    move(a, 0.7f, 0.5f);
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[0].first, eng::LogLevel::PRINT);
    // 2500us is a single step, so the timed stretch may hold no further clock reading; one more in
    // between would turn the text into 5000us.
    EXPECT_EQ(log.lines()[0].second, "[CraftPerf] refresh_craft_shape_evaluations n=2 elapsed=2500us");
    EXPECT_EQ(log.lines()[1].second, "[CraftPerf] cross_shape_overlap_after_move n=2 reeval=1 elapsed=2500us");
    log.clear();
    stone.capture_layer_snapshots_for_shape(*a);
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].second, "[CraftPerf] capture_layer_snapshots layers=0 kept=0 elapsed=2500us");
}

}  // namespace
