/*
 * Follows a stone view's render targets as they pass to the next view, either from a view that
 * goes or from a preparation made ahead. Where pictures are compared, a view that had to make its
 * own targets draws the stone first, and a view with handed-over targets must end on the same
 * field bytes. What StoneViewLayers holds is static and can outlive a view, so the fixture drops
 * it before and after each test. A preparation advances with frame(), which lets a test stop it
 * between two stages.
 */
#include "ui/common/stone_view_layers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

#include "engine/ui/render_target.h"
#include "engine/ui/texture_rect.h"
#include "tests/ui/common/stone_view_fixture.h"

namespace {

using namespace stone_view_testing;
using Stage = lm::StoneViewLayers::Stage;

// A target without an image gives an empty vector, which all_transparent() accepts and a
// comparison with a drawn field does not.
std::vector<uint8_t> field_bytes(const StoneView& v) {
    const auto image = v.field_viewport()->texture().image();
    return image ? image->bytes() : std::vector<uint8_t>();
}

bool all_transparent(const std::vector<uint8_t>& rgba) {
    for (size_t i = 3; i < rgba.size(); i += 4) {
        if (rgba[i] != 0) return false;
    }
    return true;
}

class StoneViewLayersTest : public StoneViewTest {
protected:
    // The frame loop runs, so a preparation waits for frames.
    StoneViewLayersTest() {
        scheduler.set_loop_running(true);
        lm::StoneViewLayers::drop();
    }
    ~StoneViewLayersTest() override { lm::StoneViewLayers::drop(); }

    // The field a view makes for itself: bound, then its first frame step.
    std::vector<uint8_t> self_made_field(const std::shared_ptr<StoneData>& stone) {
        // Dropping first leaves no targets to take over, so the bytes come from targets this view
        // made.
        lm::StoneViewLayers::drop();
        auto* own = add_root<StoneView>();
        own->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        own->set_stone(stone);
        frame();
        std::vector<uint8_t> bytes = field_bytes(*own);
        // The frame after it carries out the queued free, so this view is gone before the caller
        // binds another.
        own->queue_free();
        frame();
        return bytes;
    }

    // The screen rebuilt: the view goes and a new one takes its place in the same step.
    StoneView* rebuild(const std::shared_ptr<StoneData>& stone) {
        // No frame runs between the two views, so the hand-over has to work while the old one is
        // only queued to go.
        view->queue_free();
        view = add_root<StoneView>();
        view->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        view->set_stone(stone);
        return view;
    }

    // Runs a frame before each look at the stage, so the result counts from 1; -1 means that the
    // limit ran out. The pointer is handed to stage_for() and not read through here.
    int frames_until(const StoneData* stone, lm::StoneViewLayers::Stage stage, int limit = 40) {
        for (int n = 1; n <= limit; ++n) {
            frame();
            if (lm::StoneViewLayers::stage_for(stone) == stage) return n;
        }
        return -1;
    }
};

TEST_F(StoneViewLayersTest, ARebuiltViewTakesTheTargetsAndKeepsTheJadeOfTheSameStoneOnly) {
    const auto a = half_open_stone();
    const auto b = half_open_stone(7);
    const std::vector<uint8_t> a_own = self_made_field(a);
    const std::vector<uint8_t> b_own = self_made_field(b);
    view->set_stone(a);
    frame();
    eng::RenderTarget* field = view->field_viewport();
    eng::RenderTarget* mask = view->mask_viewport();
    // Taken after the first frame has drawn a, so an unchanged count later proves that the picture
    // was reused.
    const int64_t renders = field->render_count();

    // The same stone: nothing laid out or rendered again, the picture shown at once.
    rebuild(a);
    EXPECT_EQ(view->field_viewport(), field);
    EXPECT_EQ(view->mask_viewport(), mask);
    EXPECT_EQ(view->child(0), mask);
    EXPECT_EQ(view->child(1), field);
    EXPECT_FALSE(view->jade_population_due());
    EXPECT_EQ(view->field_rect()->texture(), field->texture());
    EXPECT_TRUE(view->mask_painter()->clear_pending());  // the mask is painted again from the stone
    frame();
    EXPECT_EQ(field->render_count(), renders);
    EXPECT_EQ(field_bytes(*view), a_own);

    // Another stone: the old jade is off the field before any frame draws it.
    rebuild(b);
    EXPECT_EQ(view->field_viewport(), field);
    EXPECT_TRUE(view->jade_population_due());
    EXPECT_EQ(view->content_layer()->child_count(), 0);
    // Read before any frame, so the clearing must happen while binding.
    EXPECT_TRUE(all_transparent(field_bytes(*view)));
    frame();
    EXPECT_EQ(field_bytes(*view), b_own);
}

TEST_F(StoneViewLayersTest, AViewStillShownKeepsItsTargets) {
    view->set_stone(half_open_stone());
    frame();
    eng::RenderTarget* field = view->field_viewport();
    // The first view is not queued to go, so its targets are not up for taking.
    auto* second = add_root<StoneView>();
    EXPECT_NE(second->field_viewport(), field);
    EXPECT_EQ(view->field_viewport(), field);
}

TEST_F(StoneViewLayersTest, PreparedTargetsGiveTheNextViewThePictureItWouldMakeItself) {
    const auto a = half_open_stone();
    const auto b = half_open_stone(7);
    const std::vector<uint8_t> a_own = self_made_field(a);
    const std::vector<uint8_t> b_own = self_made_field(b);
    view->queue_free();
    frame();

    struct Case {
        const char* what;
        std::shared_ptr<StoneData> prepared, bound;
        Stage stage;  // how far the preparation gets
        bool population_due;
        bool shown_at_once;  // the field shows the bound stone's jade before any frame
        const std::vector<uint8_t>* expected;
    };
    // The last two rows part laying out from rendering: at TARGETS_MADE the jade is still due, at
    // JADE_LAID_OUT it is not, yet the field stays transparent until a frame renders it. A field
    // ready for a is of no use to b, so that row starts empty and due.
    const Case cases[] = {
        {"ready, same stone", a, a, Stage::READY, false, true, &a_own},
        {"ready, another stone", a, b, Stage::READY, true, false, &b_own},
        {"taken with the targets made", a, a, Stage::TARGETS_MADE, true, false, &a_own},
        {"taken with the jade laid out", a, a, Stage::JADE_LAID_OUT, false, false, &a_own},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        lm::StoneViewLayers::drop();
        lm::StoneViewLayers::prepare_for(c.prepared);
        EXPECT_GT(frames_until(c.prepared.get(), c.stage), 0);
        auto* next = add_root<StoneView>();
        next->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        next->set_stone(c.bound);
        EXPECT_EQ(next->jade_population_due(), c.population_due);
        EXPECT_FALSE(lm::StoneViewLayers::ready_for(c.prepared.get()));  // handed out once
        if (c.shown_at_once) {
            EXPECT_EQ(field_bytes(*next), *c.expected);
        } else {
            EXPECT_TRUE(all_transparent(field_bytes(*next)));
        }
        frame();
        frame();  // a stopped preparation does nothing more
        EXPECT_EQ(field_bytes(*next), *c.expected);
        next->queue_free();
        frame();
    }
}

TEST_F(StoneViewLayersTest, PreparingForAnotherStoneClearsTheFieldOfTheFirst) {
    const auto a = half_open_stone();
    const auto b = half_open_stone(7);
    lm::StoneViewLayers::prepare_for(a);
    ASSERT_GT(frames_until(a.get(), Stage::READY), 0);
    lm::StoneViewLayers::prepare_for(b);
    // Taken with no frame after the switch, so prepare_for() itself must have emptied the field.
    std::optional<lm::StoneViewLayers::Taken> taken = lm::StoneViewLayers::take();
    ASSERT_TRUE(taken);
    EXPECT_FALSE(taken->jade_of);
    EXPECT_FALSE(taken->laid_out_for);
    EXPECT_EQ(taken->content->child_count(), 0);
    const auto image = taken->field->texture().image();
    ASSERT_TRUE(image);
    EXPECT_TRUE(all_transparent(image->bytes()));
}

TEST_F(StoneViewLayersTest, APreparationForAStoneNoLongerHeldStops) {
    auto stone = half_open_stone();
    lm::StoneViewLayers::prepare_for(stone);
    // Only the address is kept, to ask for the stage by, while reset() gives up the test's own
    // hold on the stone.
    const StoneData* was = stone.get();
    stone.reset();
    EXPECT_EQ(frames_until(was, Stage::READY, 8), -1);
}

}  // namespace
