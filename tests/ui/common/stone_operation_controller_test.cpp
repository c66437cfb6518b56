// The controller between a screen and its changing stone views: binding, echo-free brush, camera memory
// per stone object, the mould operations and the signals passed on.
#include "ui/common/stone_operation_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/ui/common/stone_view_fixture.h"

namespace {

using namespace stone_view_testing;
using lm::StoneOperationController;

// Fixture that turns the controller's signals into lines of text in `heard`, in the order they
// arrive. A test compares that list to check which signals came, how often and in what order, and
// clears it when only the later signals matter.
class StoneOperationControllerTest : public StoneViewTest {
protected:
    StoneOperationControllerTest() {
        controller->scratched.connect([this](std::shared_ptr<StoneData>) { heard.push_back("scratched"); });
        controller->scratch_ended.connect([this](std::shared_ptr<StoneData>) { heard.push_back("ended"); });
        // The text holds both the value sent and the controller's own field read during the
        // signal. The two numbers agree only if the controller stored the radius before it
        // emitted.
        controller->brush_radius_changed.connect([this](double r) {
            std::ostringstream out;
            out << "brush " << r << " (controller " << controller->brush_radius << ")";
            heard.push_back(out.str());
        });
        // Adds the selection as it stands during the signal, so a listener that reads
        // `selected_shape_id` from its handler is covered too.
        controller->craft_shape_changed.connect([this](int64_t id, Vec2f p, double scale, double rotation, bool valid) {
            std::ostringstream out;
            out << "changed " << id << " (" << p.x << ", " << p.y << ") " << scale << " " << rotation << " "
                << (valid ? "valid" : "invalid") << " selected " << controller->selected_shape_id;
            heard.push_back(out.str());
        });
        controller->craft_shape_drag_finished.connect([this] { heard.push_back("finished"); });
        controller->craft_shape_deleted.connect([this](int64_t id) {
            heard.push_back("deleted " + std::to_string(id) + " selected " + std::to_string(controller->selected_shape_id));
        });
    }

    // A new view as a screen rebuild makes it: the old one is freed at the end of the frame, after the
    // new one is bound.
    StoneView* rebuild() {
        // `queue_free` only marks the old view, so it is still alive when the test binds the new
        // one and goes at the next `frame()`. On the first call there is no view to free.
        if (view) view->queue_free();
        view = add_root<StoneView>();
        view->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        return view;
    }

    std::shared_ptr<StoneOperationController> controller = std::make_shared<StoneOperationController>();
    std::vector<std::string> heard;
};

TEST_F(StoneOperationControllerTest, EachStoneGetsItsOwnCameraBackAcrossRebuilds) {
    auto a = generated_stone(100);
    auto b = generated_stone(7);
    controller->bind_scratch_view(rebuild(), a);
    frame();
    view->apply_view_camera_state(ViewCameraState{1.8, Vec2f(40, 60)});
    // The camera is read back from the view instead of reusing the values passed in, so the later
    // comparison holds even if the view adjusts them.
    const ViewCameraState a_camera = view->view_camera_state();

    // Nothing here hands over the camera of `a`: the controller has to take it from the outgoing
    // view during this bind, while that view still lives.
    controller->bind_scratch_view(rebuild(), b);
    frame();
    EXPECT_TRUE(view->uses_default_view_camera());
    view->zoom_view_about(Vec2f(300, 200), 2.5);
    const ViewCameraState b_camera = view->view_camera_state();

    // Stone `a` was last shown for scratching and now returns in craft mode; both kinds of binding
    // share one camera memory.
    controller->bind_craft_view(rebuild(), a, -1);
    frame();
    EXPECT_EQ(view->view_camera_state().zoom, a_camera.zoom);
    EXPECT_EQ(view->view_camera_state().pan, a_camera.pan);
    controller->bind_scratch_view(rebuild(), b);
    frame();
    EXPECT_EQ(view->view_camera_state().zoom, b_camera.zoom);
    EXPECT_EQ(view->view_camera_state().pan, b_camera.pan);
    // Re-applying on the same stone keeps the camera too.
    controller->set_craft_mode(true);
    EXPECT_EQ(view->view_camera_state().zoom, b_camera.zoom);

    // The same stone read back from a save is another object: the default camera.
    auto reloaded = std::make_shared<StoneData>(StoneData::from_run_dict(a->to_run_dict()));
    controller->bind_scratch_view(rebuild(), reloaded);
    frame();
    EXPECT_TRUE(view->uses_default_view_camera());
    // The two entries are `a` and `b`. The reloaded stone has none yet, because its view has not
    // been left.
    EXPECT_EQ(controller->remembered_camera_count(), 2u);

    // set_stone takes the stone first, so the replaced stone's camera is not taken.
    view->apply_view_camera_state(ViewCameraState{2.0, Vec2f()});
    // The view stays and only the stone changes. The 2.0 zoom just applied belongs to the reloaded
    // stone and is lost, while `a` gets its remembered camera.
    controller->set_stone(a);
    EXPECT_EQ(view->view_camera_state().zoom, a_camera.zoom);
    EXPECT_TRUE(controller->remembered_camera(*reloaded).empty());
}

TEST_F(StoneOperationControllerTest, TheBrushIsAnnouncedOnceAndTheViewsEchoIsSwallowed) {
    auto stone = generated_stone();
    controller->bind_scratch_view(rebuild(), stone);
    frame();
    // The controller already holds this radius, so setting it again announces nothing.
    controller->set_brush_radius(0.035);
    EXPECT_TRUE(heard.empty());
    // 0.5 is above the upper limit and is cut to 0.1. The signal, the controller and the view all
    // carry the limited value, not the one asked for.
    controller->set_brush_radius(0.5);
    EXPECT_EQ(heard, (std::vector<std::string>{"brush 0.1 (controller 0.1)"}));
    EXPECT_DOUBLE_EQ(view->brush_radius, 0.1);

    // A wheel notch on the view reaches the screen once, the controller updated first.
    heard.clear();
    // The pointer is at the centre of the stone. One notch down takes 0.005 off the radius, 0.1 to
    // 0.095, and the single entry shows that the controller's update of the view does not come
    // back as a second signal.
    tree.push_input(eng::InputEvent::mouse_button(eng::MouseButton::WHEEL_DOWN, true, view->current_stone_rect_in_view().center()));
    EXPECT_EQ(heard, (std::vector<std::string>{"brush 0.095 (controller 0.095)"}));

    // The slider's mapping both ways.
    controller->set_brush_from_slider(0.1875);
    // The figures fit a straight line from 0.02 to 0.1: 0.02 + 0.1875 * 0.08 = 0.035.
    EXPECT_NEAR(controller->brush_radius, 0.035, 1e-12);
    EXPECT_NEAR(controller->brush_slider_value(), 0.1875, 1e-12);
    // A rebuilt view gets the radius pushed without an announcement.
    heard.clear();
    controller->bind_scratch_view(rebuild(), stone);
    frame();
    EXPECT_NEAR(view->brush_radius, 0.035, 1e-12);
    EXPECT_TRUE(heard.empty());
}

TEST_F(StoneOperationControllerTest, SelectionsFallBackToTheStonesLastMould) {
    auto stone = generated_stone();
    stone->force_open();
    place(*stone, 1, 2, Vec2f(0.35f, 0.5f), 0.66, 0, true);
    place(*stone, 2, 0, Vec2f(0.65f, 0.5f), 0.66, 0, true);
    const struct {
        int64_t asked;
        int64_t selected;
    } cases[] = {{1, 1}, {9, 2}, {-1, 2}};
    // The stone has moulds 1 and 2. Asking for 1 selects it; 9 does not exist and -1 names none,
    // so both fall back to 2, the last one placed.
    for (const auto& c : cases) {
        controller->bind_craft_view(rebuild(), stone, c.asked);
        frame();
        EXPECT_EQ(controller->selected_shape_id, c.selected) << c.asked;
        EXPECT_EQ(view->selected_shape_id, c.selected);
        EXPECT_TRUE(view->craft_mode);
        // Compares addresses: the view reads the stone's own mould list, not a copy.
        EXPECT_EQ(view->craft_shapes.get(), &stone->craft_shapes);
    }
    controller->set_selected_shape(1);
    EXPECT_EQ(view->selected_shape_id, 1);
    EXPECT_EQ(controller->selected_shape()->instance_id, 1);
    // Selecting from code, by a bind or by `set_selected_shape`, is silent.
    EXPECT_TRUE(heard.empty());
    controller->set_stone(nullptr);
    EXPECT_EQ(controller->selected_shape_id, -1);
    EXPECT_EQ(view->craft_shape_count(), 0);
    // This stone has no moulds, so there is no last one to fall back to and the asked id 4 becomes
    // -1.
    controller->bind_craft_view(rebuild(), generated_stone(), 4);
    frame();
    EXPECT_EQ(controller->selected_shape_id, -1);
}

TEST_F(StoneOperationControllerTest, MouldOperationsReportWhatTheScreenNeeds) {
    auto stone = generated_stone();
    stone->force_open();
    EXPECT_EQ(controller->add_blueprint_shape(2), nullptr);  // no stone yet
    EXPECT_FALSE(controller->delete_selected_shape());
    controller->bind_craft_view(rebuild(), stone, -1);
    frame();
    EXPECT_FALSE(controller->delete_selected_shape());  // nothing selected
    EXPECT_TRUE(heard.empty());

    lm::CraftShapeData* added = controller->add_blueprint_shape(2, Vec2f(0.4f, 0.5f));
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->value_pending);  // a fit test only; the full evaluation is the caller's
    lm::CraftShapeData* second = controller->add_blueprint_shape(0);
    ASSERT_NE(second, nullptr);
    ASSERT_EQ(heard.size(), 2u);
    // `rfind` with position 0 is a starts-with test. The space after the 2 keeps an id such as 20
    // from matching, and the position and scale that follow are left open.
    EXPECT_EQ(heard[1].rfind("changed 2 ", 0), 0u);
    EXPECT_NE(heard[1].find("selected 2"), std::string::npos);
    EXPECT_EQ(view->selected_shape_id, 2);
    EXPECT_EQ(view->craft_shape_count(), 2);

    heard.clear();
    // The selected mould 2 goes and the selection falls back to 1 before the signal is sent, so a
    // listener sees the new selection along with the deleted id.
    EXPECT_TRUE(controller->delete_selected_shape());
    EXPECT_EQ(heard, (std::vector<std::string>{"deleted 2 selected 1"}));  // no craft_shape_changed
    EXPECT_EQ(view->selected_shape_id, 1);

    heard.clear();
    controller->clear_craft_shapes();
    // Clearing sends one change signal with id -1 and neutral values instead of a deletion for
    // each mould.
    EXPECT_EQ(heard, (std::vector<std::string>{"changed -1 (0, 0) 1 0 invalid selected -1"}));
    // Numbering starts again at 1, so an id kept from before a clear can later name a different
    // mould.
    EXPECT_EQ(stone->next_craft_shape_id, 1);
    EXPECT_EQ(view->craft_shape_count(), 0);
}

TEST_F(StoneOperationControllerTest, TheViewsSignalsArrivePassedOnAndTheOutgoingViewIsCutOff) {
    auto stone = generated_stone();
    stone->force_open();
    place(*stone, 1, 2, Vec2f(0.35f, 0.5f), 0.66, 0, true);
    place(*stone, 2, 2, Vec2f(0.65f, 0.5f), 0.66, 0, true);
    controller->bind_craft_view(rebuild(), stone, 2);
    frame();
    // Kept because `view` is about to point at a second view while this one stays in the tree.
    StoneView* first = view;
    // The delete handle: the new selection first, then the deletion, both with the controller's selection.
    tree.push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, true,
                                                  view->shape_handle_positions(*stone->find_craft_shape(2)).at(StoneView::CRAFT_HANDLE_DELETE)));
    // The button is released away from the handle. The count of two below is taken after it, so
    // the release adds no further signal.
    tree.push_input(eng::InputEvent::mouse_button(eng::MouseButton::LEFT, false, Vec2f()));
    ASSERT_EQ(heard.size(), 2u);
    EXPECT_EQ(heard[0].rfind("changed 1 ", 0), 0u);
    EXPECT_NE(heard[0].find("selected 1"), std::string::npos);
    EXPECT_EQ(heard[1], "deleted 2 selected 1");

    // A view no longer bound reaches nobody, also while it still lives.
    view = add_root<StoneView>();
    // Bound without `rebuild()`, which would have queued the first view for deletion.
    controller->bind_scratch_view(view, stone);
    frame();
    // Proves that the silence checked next comes from the cut connections and not from the view
    // being gone.
    ASSERT_TRUE(eng::WeakRef<StoneView>(first).is_alive());
    heard.clear();
    first->set_brush_radius(0.09);
    first->craft_shape_drag_finished.emit();
    EXPECT_TRUE(heard.empty());
    view->craft_shape_drag_finished.emit();
    EXPECT_EQ(heard, (std::vector<std::string>{"finished"}));

    // A freed view is dropped; the operations needing one skip it.
    view->queue_free();
    frame();
    view = nullptr;
    // No call told the controller that the view was freed; it has to notice by itself and return
    // null.
    EXPECT_EQ(controller->view(), nullptr);
    controller->cancel_active_scratch();
    // The radius lives in the controller, so it changes and is announced even with no view to push
    // it to.
    controller->set_brush_radius(0.05);
    controller->force_open_stone();
    EXPECT_EQ(heard.back(), "brush 0.05 (controller 0.05)");
}

TEST_F(StoneOperationControllerTest, ForceOpenKeepsTheCameraAndShowsTheWholeStoneWithoutTheCutSound) {
    lm::testing_services::Journal journal;
    lm::testing_services::RecordingSfx sfx(journal);
    // Declared after the journal and the recorder, so it is destroyed first and the registry never
    // holds a recorder that is already gone.
    eng::ServiceRegistry::Override sfx_override(eng::ServiceRegistry::main(), lm::SfxService::SERVICE_NAME, sfx);
    auto stone = generated_stone();
    controller->bind_scratch_view(rebuild(), stone);
    frame();
    view->apply_view_camera_state(ViewCameraState{1.5, Vec2f(20, 30)});
    const ViewCameraState before = view->view_camera_state();
    controller->force_open_stone();
    EXPECT_EQ(stone->opened_ratio, 1.0);
    EXPECT_FALSE(view->logic_mask_texture().is_null());
    EXPECT_EQ(view->view_camera_state().zoom, before.zoom);
    EXPECT_EQ(view->view_camera_state().pan, before.pan);
    // The recorder notes every sound effect by name; opening by force must not play the one for a
    // cut.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "sfx:cut_stone"), 0);

    // A stroke the screen cancels quietly (a collector's bid) ends without a report.
    auto fresh = generated_stone(7);
    controller->bind_scratch_view(rebuild(), fresh);
    frame();
    view->offset_default_view_pan(Vec2f());
    press(view->uv_to_local(Vec2f(0.5f, 0.5f)));
    ASSERT_TRUE(view->is_scratching());
    controller->cancel_active_scratch(false);
    // The button comes up after the cancel. This late release must not report an end either, since
    // the stroke is already over.
    release(view->uv_to_local(Vec2f(0.5f, 0.5f)));
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "ended"), 0);
    // The press itself had already scratched once before the cancel; a quiet cancel drops only the
    // end report.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "scratched"), 1);
    EXPECT_EQ(controller->stone, fresh);
}

}  // namespace
