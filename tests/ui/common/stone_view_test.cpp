/*
 * Drives a stone view through binding, frame steps, pointer moves and craft settings, then judges
 * it by its child nodes, its recorded draw commands and, for spread bindings, rendered pixels.
 * Binding sets up materials, masks and camera at once when no stone is shown, while the jade waits
 * for the next frame step, so many checks depend on whether frame() has run. view_drawing() and
 * overlay_drawing() give the commands of the view and of its overlay layer. The effect pictures
 * are kept by the class and not by a view, so the tests of their loading forget them first.
 */
#include "ui/common/stone_view.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/file_system.h"
#include "engine/core/scheduler.h"
#include "engine/ui/draw_list.h"
#include "engine/ui/material.h"
#include "engine/ui/node2d.h"
#include "engine/ui/render_target.h"
#include "engine/ui/screen_renderer.h"
#include "engine/ui/shader_registry.h"
#include "engine/ui/texture_rect.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_render_cache.h"
#include "render/stone_texture_factory.h"
#include "support/test_support.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/stone_generator.h"
#include "tests/engine/ui/ui_fixture.h"
#include "tests/ui/common/stone_view_fixture.h"
#include "ui/common/stone_operation_overlay.h"
#include "ui/common/stone_view_day_assets.h"

namespace {

using namespace stone_view_testing;

// ------------------------------------------------------------------------------------------------ Layers

TEST_F(StoneViewTest, FiveLayersInTheirOrderWithTheirTargetsAndDepths) {
    ASSERT_EQ(view->child_count(), 5);
    EXPECT_EQ(view->child(0), view->mask_viewport());
    EXPECT_EQ(view->child(1), view->field_viewport());
    EXPECT_EQ(view->child(2), view->field_rect());
    EXPECT_EQ(view->child(3), view->shell_rect());
    EXPECT_EQ(view->child(4), view->overlay_layer());
    EXPECT_TRUE(view->clip_contents());
    EXPECT_EQ(view->mouse_filter(), eng::MouseFilter::PASS);  // the plain wheel of craft mode scrolls what holds it

    const eng::RenderTarget* mask = view->mask_viewport();
    EXPECT_EQ(mask->width(), 512);
    EXPECT_EQ(mask->height(), 384);
    EXPECT_FALSE(mask->transparent_background());
    // Nothing wipes the mask target between renders, so painted strokes add up in it. The field
    // below is cleared on each render and has to be drawn whole from its content layer.
    EXPECT_EQ(mask->clear_mode(), eng::RenderTarget::ClearMode::NEVER);
    ASSERT_EQ(mask->child_count(), 1);
    EXPECT_EQ(mask->child(0), view->mask_painter());
    const eng::RenderTarget* field = view->field_viewport();
    EXPECT_TRUE(field->transparent_background());
    EXPECT_EQ(field->clear_mode(), eng::RenderTarget::ClearMode::ALWAYS);
    EXPECT_EQ(field->child(0), view->content_layer());

    EXPECT_EQ(view->field_rect()->z_index(), 0);
    EXPECT_EQ(view->shell_rect()->z_index(), 1);
    EXPECT_EQ(view->overlay_layer()->z_index(), 10);
    EXPECT_EQ(view->overlay_layer()->mouse_filter(), eng::MouseFilter::IGNORE);
    EXPECT_EQ(view->shell_rect()->mouse_filter(), eng::MouseFilter::IGNORE);
    EXPECT_EQ(view->overlay_layer()->size(), view->size());
    EXPECT_FALSE(view->field_rect()->is_visible());
}

// ------------------------------------------------------------------------------------------------ Binding

TEST_F(StoneViewTest, AHalfScratchedStoneShowsItsOpenedAreaAgainUnderTheLiveBinding) {
    // A mask remembered from an earlier repaint could leave no stamps to count below.
    lm::ScratchMaskPainter::clear_repaint_cache();
    auto stone = half_open_stone();
    // Both bounds matter: a stone with nothing open would queue no stamps, and a fully open one
    // takes the logical mask instead of the live target.
    ASSERT_GT(stone->opened_ratio, 0.1);
    ASSERT_LT(stone->opened_ratio, 1.0);
    view->set_stone(stone);

    // Repainted coarsely from every fourth mask pixel that is open.
    EXPECT_TRUE(view->mask_painter()->clear_pending());
    EXPECT_GT(view->mask_painter()->pending_stamps().size(), 100u);
    const eng::MaterialRef shell = view->shell_rect()->material();
    ASSERT_TRUE(shell);
    EXPECT_EQ(shell, view->render_cache()->material);
    EXPECT_EQ(view->shell_rect()->texture(), view->render_cache()->shell_variant);
    // The two mask inputs have different sources here: the visual one reads the live target, the
    // logical one gets the shared open mask, and so no logical texture is made for this stone.
    EXPECT_EQ(shell->get_texture("scratch_mask"), view->mask_viewport()->texture());
    EXPECT_EQ(shell->get_texture("scratch_logic_mask"), lm::StoneTextureFactory::open_scratch_mask());
    EXPECT_TRUE(view->logic_mask_texture().is_null());

    EXPECT_TRUE(view->field_rect()->is_visible());
    EXPECT_EQ(view->field_rect()->texture(), view->field_viewport()->texture());
    const eng::MaterialRef clip = view->field_rect()->material();
    ASSERT_TRUE(clip);
    if (eng::ShaderRegistry::has_shader(StoneView::FIELD_CLIP_SHADER_PATH)) {
        EXPECT_EQ(clip->get_texture("shell_silhouette"), view->render_cache()->shell_variant);
        // Nine pixels of the 512 by 384 mask target on each axis, about 0.0176 and 0.0234;
        // dividing by each side keeps the inset equal in pixels.
        EXPECT_EQ(clip->get_vec2("inner_clip_uv"), Vec2f(9.0f / 512.0f, 9.0f / 384.0f));
    }
    // Rebinding the same stone builds a new material and a new clip.
    view->set_stone(stone);
    EXPECT_NE(view->shell_rect()->material()->id(), shell->id());
    EXPECT_NE(view->field_rect()->material()->id(), clip->id());
}

TEST_F(StoneViewTest, AFullyOpenedStoneShowsItsLogicalMaskThroughBothInputs) {
    auto stone = generated_stone(7);
    stone->force_open();
    view->set_stone(stone);
    const eng::Texture& logic = view->logic_mask_texture();
    ASSERT_FALSE(logic.is_null());
    EXPECT_EQ(logic.width(), 256);
    EXPECT_EQ(logic.height(), 192);
    EXPECT_EQ(logic.image()->format(), eng::PixelFormat::L8);
    EXPECT_EQ(logic.image()->bytes(), stone->opened_mask);
    const eng::MaterialRef& shell = view->shell_rect()->material();
    EXPECT_EQ(shell->get_texture("scratch_mask"), logic);
    EXPECT_EQ(shell->get_texture("scratch_logic_mask"), logic);
    // No repaint of the visual mask is queued for it.
    EXPECT_TRUE(view->mask_painter()->pending_stamps().empty());

    // A mask of the wrong length is cut or filled up with closed pixels.
    stone->opened_mask.assign(10, 255);
    view->sync_scratch_mask_from_logic();
    // Ten bytes against 256 * 192 = 49152: the first ten stay 255 and the other 49142 are zero.
    std::vector<uint8_t> expected(256 * 192, 0);
    std::fill_n(expected.begin(), 10, 255);
    EXPECT_EQ(view->logic_mask_texture().image()->bytes(), expected);
}

// Another stone bound over a shown one is prepared over the next frames with the shown picture kept
// whole; the picture it ends with is the one an immediate binding of it draws.
TEST_F(StoneViewTest, AnotherStoneIsPreparedBehindTheShownPictureAndEndsAsAnImmediateBinding) {
    eng::ScreenRenderer renderer(tree);
    // The frame step comes before rendering, so a picture shows the state that step left.
    auto draw = [&] {
        frame();
        renderer.render();
        return renderer.image();
    };
    view->set_stone(half_open_stone(11));
    EXPECT_TRUE(view->binding_complete());  // the first stone at once
    draw();
    // The first draw lets the jade be built; the second is the settled picture that the frames of
    // the preparation are held against.
    const eng::Image shown = draw();

    auto next = half_open_stone(12);
    view->set_stone(next);
    EXPECT_FALSE(view->binding_complete());
    // The view names the new stone at once although the old picture stays, so view->stone does not
    // tell what is on screen.
    EXPECT_EQ(view->stone, next);
    ASSERT_TRUE(view->render_cache());
    int frames = 0;
    while (!view->binding_complete() && frames < 20) {
        // Every frame meanwhile shows the previous stone exactly; a stone bound meanwhile starts again.
        const eng::Image img = draw();
        // The frame that completes the binding may already show the new stone, so it is left out
        // of the comparison and of the count.
        if (view->binding_complete()) break;
        ++frames;
        ASSERT_EQ(img.bytes(), shown.bytes()) << "frame " << frames;
        if (frames == 2) view->set_stone(next);
    }
    EXPECT_TRUE(view->binding_complete());
    // Binding again at frame 2 starts the work over, so at least four counted frames must hold the
    // old picture.
    EXPECT_GT(frames, 3);
    EXPECT_EQ(view->shell_rect()->material(), view->render_cache()->material);
    const eng::Image spread = draw();
    EXPECT_NE(spread.bytes(), shown.bytes());

    // The same stone bound at once in a fresh view of the same tree draws the same picture.
    view->queue_free();
    frame();
    auto* fresh = add_root<StoneView>();
    fresh->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
    frame();
    lm::ScratchMaskPainter::clear_repaint_cache();  // painted from its stamps again
    fresh->set_stone(next);
    // This view shows no stone yet, so there is no picture to keep and the binding ends at once.
    EXPECT_TRUE(fresh->binding_complete());
    draw();
    EXPECT_EQ(draw().bytes(), spread.bytes());

    // What is left of a spread binding can be done at once; no stone ends one at once too.
    fresh->set_stone(half_open_stone(13));
    // Stone 12 is on show here, so binding 13 is spread again.
    EXPECT_FALSE(fresh->binding_complete());
    fresh->finish_binding();
    EXPECT_TRUE(fresh->binding_complete());
    EXPECT_EQ(fresh->shell_rect()->material(), fresh->render_cache()->material);
    EXPECT_TRUE(fresh->field_rect()->is_visible());
    draw();
    fresh->set_stone(half_open_stone(14));
    EXPECT_FALSE(fresh->binding_complete());
    // Null ends the binding of 14 halfway; nothing of it may reach the shell.
    fresh->set_stone(nullptr);
    EXPECT_TRUE(fresh->binding_complete());
    EXPECT_TRUE(fresh->shell_rect()->texture().is_null());
    // The fixture's first view was freed above, so its pointer must name a living view again
    // before the test ends.
    view = fresh;
}

TEST_F(StoneViewTest, NoStoneShowsTheEmptyStateAndHidesTheField) {
    view->set_stone(generated_stone());
    frame();
    view->set_stone(nullptr);
    EXPECT_FALSE(view->field_rect()->is_visible());
    EXPECT_TRUE(view->field_rect()->texture().is_null());
    EXPECT_TRUE(view->shell_rect()->texture().is_null());
    EXPECT_EQ(view->content_layer()->child_count(), 0);
    EXPECT_EQ(view->field_viewport()->update_mode(), eng::RenderTarget::UpdateMode::ONCE);  // cleared once

    const DrawList& drawing = view_drawing();
    const auto rects = commands_of<DrawList::RectCmd>(drawing);
    ASSERT_EQ(rects.size(), 1u);
    const Rect2f stone_rect = view->current_stone_rect_in_view();
    EXPECT_EQ(rects[0].rect, stone_rect);
    EXPECT_EQ(rects[0].color, Color(0.18, 0.33, 0.22, 0.35));
    const auto texts = commands_of<DrawList::StringCmd>(drawing);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "暂无原石");
    EXPECT_EQ(texts[0].font_size, 26);
    EXPECT_EQ(texts[0].width, 180.0f);
    // The text box is 180 wide, so it starts 90 left of the centre; the baseline lies 6 below it.
    EXPECT_EQ(texts[0].baseline_origin, stone_rect.center() + Vec2f(-90, 6));
    EXPECT_EQ(texts[0].color, Color(0.94, 0.88, 0.72));
    EXPECT_TRUE(overlay_drawing().empty());
}

TEST_F(StoneViewTest, TheJadeInteriorIsBuiltOnceInTheFirstFrameStepAfterBinding) {
    view->set_stone(generated_stone());
    EXPECT_TRUE(view->jade_population_due());
    EXPECT_EQ(view->content_layer()->child_count(), 0);
    const int64_t renders = view->field_viewport()->render_count();
    frame();
    EXPECT_FALSE(view->jade_population_due());
    EXPECT_GT(view->content_layer()->child_count(), 0);
    EXPECT_EQ(view->field_viewport()->render_count(), renders + 1);
    const int before_children = view->content_layer()->child_count();
    frame();
    frame();
    EXPECT_EQ(view->field_viewport()->render_count(), renders + 1);
    EXPECT_EQ(view->content_layer()->child_count(), before_children);
}

TEST_F(StoneViewTest, BindingResetsTheCameraToTheCurrentDefault) {
    // The default pan moves to (0, 20) first, so the test can tell a reset to the current default
    // from a reset to zero.
    view->offset_default_view_pan(Vec2f(0, 20));
    view->apply_view_camera_state(ViewCameraState{2.0, Vec2f(50, 50)});
    ASSERT_FALSE(view->uses_default_view_camera());
    view->set_stone(generated_stone());
    EXPECT_TRUE(view->uses_default_view_camera());
    EXPECT_DOUBLE_EQ(view->view_zoom(), 1.06);
    EXPECT_EQ(view->view_pan(), Vec2f(0, 20));
    // The stone layers sit on the drawn rectangle.
    expect_near(view->shell_rect()->rect(), view->current_stone_rect_in_view());
    expect_near(view->field_rect()->rect(), view->current_stone_rect_in_view());
    // The slider value is a position and not a zoom: 1.0 gives a zoom of 2.24. The shell must
    // follow without a frame in between.
    view->set_view_zoom_from_slider(1.0);
    EXPECT_NEAR(view->view_zoom(), 2.24, 1e-9);
    expect_near(view->shell_rect()->rect(), view->current_stone_rect_in_view());
}

// ------------------------------------------------------------------------------------------------ State

TEST_F(StoneViewTest, RedrawRequestsWithinAFrameGiveOneRedrawAtTheFrameStep) {
    // Bringing both draw lists up to date after this frame clears their redraw flags; a flag left
    // over would hide what the requests do.
    frame();
    view->update_draw_list();
    view->overlay_layer()->update_draw_list();
    for (int i = 0; i < 5; ++i) view->request_redraw();
    EXPECT_FALSE(view->is_redraw_queued());  // held until the frame step
    frame();
    EXPECT_TRUE(view->is_redraw_queued());
    EXPECT_TRUE(view->overlay_layer()->is_redraw_queued());
    view->update_draw_list();
    view->overlay_layer()->update_draw_list();
    frame();
    EXPECT_FALSE(view->is_redraw_queued());

    view->request_overlay_redraw();
    frame();
    EXPECT_FALSE(view->is_redraw_queued());
    EXPECT_TRUE(view->overlay_layer()->is_redraw_queued());
}

TEST_F(StoneViewTest, BrushRadiusIsClampedAndAnnouncedOnlyWhenItChanges) {
    std::vector<double> heard;
    view->brush_radius_changed.connect([&](double r) { heard.push_back(r); });
    view->set_brush_radius(0.2);
    view->set_brush_radius(0.2);
    view->set_brush_radius(0.1000001);
    view->set_brush_radius(0.01);
    // 0.2 is clamped to 0.1 and announced; the second 0.2 and 0.1000001 land on the same 0.1 and
    // stay silent; 0.01 rises to 0.02 and is announced.
    EXPECT_EQ(heard, (std::vector<double>{0.1, 0.02}));
    EXPECT_DOUBLE_EQ(view->brush_radius, 0.02);
}

TEST_F(StoneViewTest, MouldListIsTheStonesOwnAndAMissingSelectionFallsBackToTheLastMould) {
    auto stone = generated_stone();
    place(*stone, 1, 0, Vec2f(0.3f, 0.5f), 0.8, 0, true);
    place(*stone, 2, 2, Vec2f(0.7f, 0.5f), 0.8, 0, true);
    view->set_craft_shapes(StoneView::shapes_of(stone), 9);
    // Mould 9 is not in the list of 1 and 2, so the last one, 2, is selected. -1 stands for no
    // selection and is kept as it is below.
    EXPECT_EQ(view->selected_shape_id, 2);
    // The same address shows that the view looks into the stone's own list and not a copy, so
    // moulds added to the stone later are seen without another call.
    EXPECT_EQ(view->craft_shapes.get(), &stone->craft_shapes);
    view->set_craft_shapes(StoneView::shapes_of(stone), -1);
    EXPECT_EQ(view->selected_shape_id, -1);
    view->set_craft_shapes(StoneView::shapes_of(stone), 1);
    EXPECT_EQ(view->selected_shape()->instance_id, 1);
    view->set_selected_shape(42);  // taken as it is
    EXPECT_EQ(view->selected_shape_id, 42);
    EXPECT_EQ(view->selected_shape(), nullptr);
    // The list keeps its stone alive.
    std::weak_ptr<StoneData> weak = stone;
    stone.reset();
    EXPECT_FALSE(weak.expired());
}

TEST_F(StoneViewTest, MinimumWidthFollowsTheViewportAndTheHeightHasAFloor) {
    const struct {
        float viewport_width;
        float min_width;
    } cases[] = {{1280, 640}, {600, 536}, {300, 320}};
    for (const auto& c : cases) {
        // The results fit the viewport width less 64, held between 320 and 640: 1280 gives 1216
        // and is cut to 640, 600 gives 536, and 300 gives 236 and is raised to 320. The resize
        // comes first so that the call after it works with the new width.
        tree.set_viewport_size(Vec2f(c.viewport_width, 720));
        view->set_preferred_min_height(500);
        EXPECT_EQ(view->custom_minimum_size(), Vec2f(c.min_width, 500)) << c.viewport_width;
    }
    view->set_preferred_min_height(200);
    EXPECT_EQ(view->custom_minimum_size().y, 360.0f);

    // The creator's minimum height counts when the view enters the tree.
    auto fresh = std::make_unique<StoneView>();
    fresh->set_custom_minimum_size(Vec2f(0, 520));
    StoneView* entered = tree.root()->add(std::move(fresh));
    // The viewport is still 300 wide from the last case, hence 320; the height set before entering
    // becomes the preferred one.
    EXPECT_EQ(entered->custom_minimum_size(), Vec2f(320, 520));
    EXPECT_EQ(entered->preferred_min_height(), 520.0f);
}

// ------------------------------------------------------------------------------------------------ Effect pictures

TEST(StoneViewEffectPictures, PreloadReportsEveryStepEvenWhenPicturesAreMissing) {
    testing_support::TempDir dir;
    const std::string previous = eng::FileSystem::resource_root();
    eng::FileSystem::set_resource_root(dir.path());
    // Pictures loaded by an earlier test would otherwise still be there in spite of the empty
    // folder.
    StoneView::reset_vfx_textures_for_tests();
    std::vector<std::pair<int64_t, std::string>> reports;
    eng::Task<> task = StoneView::preload_vfx_async(0, [&](int64_t done, int64_t total, const std::string& label) {
        // Three dust, three debris and five spark pictures make 11; a report follows each group,
        // so done runs 3, 6, 11.
        EXPECT_EQ(total, 11);
        reports.emplace_back(done, label);
    });
    EXPECT_TRUE(task.done());
    EXPECT_EQ(reports, (std::vector<std::pair<int64_t, std::string>>{
                           {3, "预热扬尘特效"}, {6, "预热碎屑特效"}, {11, "预热火花特效"}}));
    EXPECT_TRUE(StoneView::dust_textures().empty());
    eng::FileSystem::set_resource_root(previous);
    // Missing paths are not tried again until the pictures are forgotten.
    EXPECT_TRUE(StoneView::spark_textures().empty());
    StoneView::reset_vfx_textures_for_tests();
    // The resource root is back, so the same call that gave nothing above now finds its pictures.
    EXPECT_EQ(StoneView::spark_textures().size(), 5u);
    EXPECT_EQ(StoneView::dust_textures().size(), 3u);
}

TEST(StoneViewEffectPictures, DayPreparationWarmsThemThroughTheStonePresentation) {
    StoneView::reset_vfx_textures_for_tests();
    lm::StoneViewDayAssets assets;
    int64_t last = 0;
    eng::Task<> task = assets.preload_vfx_async(8, [&](int64_t done, int64_t, const std::string&) { last = done; });
    EXPECT_TRUE(task.done());
    EXPECT_EQ(last, 11);
    EXPECT_EQ(StoneView::debris_textures().size(), 3u);
}

// ------------------------------------------------------------------------------------------------ Geometry

TEST_F(StoneViewTest, UvMappingIsHalfOpenAndFollowsTheZoom) {
    const Rect2f r = view->current_stone_rect_in_view();
    // The right and bottom edges already lie outside and give (-1, -1), while the top left corner
    // gives (0, 0); the clamped form turns a point outside into the nearest border value.
    EXPECT_EQ(view->local_to_uv(Vec2f(r.end().x, r.center().y)), Vec2f(-1, -1));
    EXPECT_EQ(view->local_to_uv(Vec2f(r.center().x, r.end().y)), Vec2f(-1, -1));
    EXPECT_FLOAT_EQ(view->local_to_uv_clamped(Vec2f(r.end().x, r.center().y)).x, 1.0f);
    EXPECT_EQ(view->local_to_uv_clamped(Vec2f(-500, -500)), Vec2f(0, 0));
    EXPECT_EQ(view->local_to_uv(r.position), Vec2f(0, 0));

    // With no pan the zoom works about the centre: at 2.0 the width doubles and UV (0.5, 0.5)
    // stays on the centre of the base rectangle.
    view->apply_view_camera_state(ViewCameraState{2.0, Vec2f(0, 0)});
    const Rect2f base = view->base_stone_rect();
    const Rect2f zoomed = view->current_stone_rect_in_view();
    EXPECT_NEAR(zoomed.size.x, 2 * base.size.x, 0.01f);
    const Vec2f centre = view->uv_to_local(Vec2f(0.5f, 0.5f));
    EXPECT_NEAR(centre.x, base.center().x, 0.01f);
    EXPECT_NEAR(centre.y, base.center().y, 0.01f);
    const Vec2f p = view->uv_to_local(Vec2f(0.25f, 0.75f));
    // The point is off centre and its two parts differ, so an error in zoom or axis on one way
    // alone shows up.
    const Vec2f back = view->local_to_uv(p);
    EXPECT_NEAR(back.x, 0.25f, 1e-5f);
    EXPECT_NEAR(back.y, 0.75f, 1e-5f);
}

// ------------------------------------------------------------------------------------------------ Overlay

TEST_F(StoneViewTest, BrushCursorFollowsThePointerOverTheStoneOnly) {
    view->set_stone(generated_stone());
    frame();
    const Rect2f r = view->current_stone_rect_in_view();
    move(r.center());
    const DrawList& over = overlay_drawing();
    const auto discs = commands_of<DrawList::CircleCmd>(over);
    ASSERT_EQ(discs.size(), 1u);
    // The brush radius is a share of the drawn stone width: at 400 wide, 0.035 gives 14, so the
    // disc gets 10.92 and the first ring 11.48.
    const float radius = static_cast<float>(0.035 * r.size.x);
    EXPECT_EQ(discs[0].center, r.center());
    EXPECT_NEAR(discs[0].radius, 0.78f * radius, 1e-3f);
    EXPECT_NEAR(discs[0].color.a, 0.16, 1e-9);
    const auto rings = commands_of<DrawList::ArcCmd>(over);
    ASSERT_EQ(rings.size(), 2u);
    // The first ring lies a little to the right and below, under the second, which is drawn after
    // it.
    EXPECT_EQ(rings[0].center, r.center() + Vec2f(1.5f, 1.0f));
    EXPECT_EQ(rings[0].point_count, 28);
    EXPECT_NEAR(rings[0].radius, 0.82f * radius, 1e-3f);
    EXPECT_EQ(rings[1].point_count, 36);
    EXPECT_NEAR(rings[1].end_angle, 0.82f * 6.2831853f, 1e-5f);
    EXPECT_FLOAT_EQ(rings[1].width, 3.0f);
    // The first overlay drawing also warmed the effect pictures up, out of sight.
    const auto warm = commands_of<DrawList::TextureCmd>(over);
    EXPECT_EQ(warm.size(), 11u);
    EXPECT_EQ(warm[0].rect, Rect2f(-96, -96, 8, 8));
    EXPECT_TRUE(commands_of<DrawList::TextureCmd>(overlay_drawing()).empty());

    move(r.end() + Vec2f(5, 5));
    EXPECT_TRUE(commands_of<DrawList::CircleCmd>(overlay_drawing()).empty());
}

TEST_F(StoneViewTest, SampleDotLimitsDropForEveryMouldFromFiveMoulds) {
    auto stone = generated_stone();
    view->set_stone(stone);
    view->set_craft_mode(true);
    for (int64_t id = 1; id <= 4; ++id) place(*stone, id, 4, Vec2f(0.2f * static_cast<float>(id), 0.5f), 0.8, 0, true);
    view->set_craft_shapes(StoneView::shapes_of(stone), 1);
    EXPECT_EQ(view->craft_overlay_sample_limit(true), 120);
    EXPECT_EQ(view->craft_overlay_sample_limit(false), 52);
    const size_t four = commands_of<DrawList::CircleCmd>(overlay_drawing()).size();
    // The fifth mould goes straight into the stone; the view counts it without a new
    // set_craft_shapes() because it shares the list.
    place(*stone, 5, 4, Vec2f(0.5f, 0.3f), 0.8, 0, true);
    EXPECT_EQ(view->craft_overlay_sample_limit(true), 76);
    EXPECT_EQ(view->craft_overlay_sample_limit(false), 14);
    const size_t five = commands_of<DrawList::CircleCmd>(overlay_drawing()).size();
    // 1185 samples of the bead: 119 dots for the selected one and 52 for the others, then 75 and 14; plus one
    // disc per bead and three handle discs.
    EXPECT_EQ(four, 119u + 3u * 52u + 4u + 3u);
    // The dot counts fit a step of samples over limit, rounded up: 1185 / 120 gives step 10 and
    // 119 dots, 1185 / 52 gives 23 and 52, 1185 / 76 gives 16 and 75, 1185 / 14 gives 85 and 14.
    // The totals are 282 circles for four moulds and 139 for five.
    EXPECT_EQ(five, 75u + 4u * 14u + 5u + 3u);
}

TEST_F(StoneViewTest, SelectedInvalidMouldKeepsInvalidColoursAndGetsItsBoxAndHandles) {
    auto stone = generated_stone();
    view->set_stone(stone);
    view->set_craft_mode(true);
    // The last argument marks the mould invalid, which must win over its being selected when
    // colours are chosen.
    CraftShapeData* shape = place(*stone, 1, 2, Vec2f(0.5f, 0.5f), 0.8, 0.3, false);
    view->set_craft_shapes(StoneView::shapes_of(stone), 1);

    const DrawList& drawing = overlay_drawing();
    const auto lines = commands_of<DrawList::PolylineCmd>(drawing);
    ASSERT_EQ(lines.size(), 2u);  // outline, then line
    EXPECT_EQ(lines[0].color, Color(0.22, 0.0, 0.0, 0.76));
    // The outline goes first and is 3.6 wider, 8.4 in all, so 1.8 of it shows on either side of
    // the line.
    EXPECT_FLOAT_EQ(lines[0].width, 4.8f + 3.6f);
    EXPECT_EQ(lines[1].color, Color(1.0, 0.12, 0.08, 0.95));
    EXPECT_FLOAT_EQ(lines[1].width, 4.8f);
    const auto boxes = commands_of<DrawList::RectCmd>(drawing);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_FALSE(boxes[0].filled);
    EXPECT_EQ(boxes[0].color, Color(0.45, 0.0, 0.0, 0.28));
    const auto pushes = commands_of<DrawList::PushTransformCmd>(drawing);
    ASSERT_EQ(pushes.size(), 1u);
    EXPECT_EQ(pushes[0].xform.origin, view->uv_to_local(shape->position_uv));
    // Three handle rings of 36 points: rotate, delete, scale.
    std::vector<Color> ring_colors;
    // Handle rings are told from other arcs by their 36 points, and their colours come out in
    // drawing order.
    for (const auto& arc : commands_of<DrawList::ArcCmd>(drawing))
        if (arc.point_count == 36) ring_colors.push_back(arc.color);
    EXPECT_EQ(ring_colors, (std::vector<Color>{{1.0, 0.9, 0.4, 0.86}, {1.0, 0.34, 0.3, 0.86}, {0.45, 0.86, 1.0, 0.86}}));

    view->review_only = true;
    const DrawList& review = overlay_drawing();
    EXPECT_TRUE(commands_of<DrawList::RectCmd>(review).empty());
    for (const auto& arc : commands_of<DrawList::ArcCmd>(review)) EXPECT_NE(arc.point_count, 36);
}

TEST_F(StoneViewTest, HandlesStandOutsideTheTurnedBoundsAndALaterMouldIsDrawnOverThem) {
    auto stone = generated_stone();
    view->set_stone(stone);
    view->set_craft_mode(true);
    CraftShapeData* first = place(*stone, 1, 2, Vec2f(0.4f, 0.5f), 0.8, 0.0, true);
    place(*stone, 2, 4, Vec2f(0.45f, 0.6f), 0.8, 0.0, true);
    view->set_craft_shapes(StoneView::shapes_of(stone), 1);

    auto blueprint = lm::CraftBlueprintLibrary::get_blueprint(2);
    ASSERT_TRUE(blueprint);
    const StoneView::ShapeScreenGeometry g = view->shape_screen_geometry(*first, *blueprint);
    // draw_rect is relative to the mould's centre, so the centre is added to get view coordinates.
    const Rect2f box(g.center + g.draw_rect.position, g.draw_rect.size);
    const auto handles = view->shape_handle_positions(*first);
    ASSERT_EQ(handles.size(), 3u);
    // The handles stand 15 outside the box: rotate above the middle of the top edge, delete and
    // scale off the two lower corners.
    expect_near(handles.at(StoneView::CRAFT_HANDLE_ROTATE), Vec2f(box.center().x, box.position.y - 15));
    expect_near(handles.at(StoneView::CRAFT_HANDLE_DELETE), Vec2f(box.position.x - 15, box.end().y + 15));
    expect_near(handles.at(StoneView::CRAFT_HANDLE_SCALE), Vec2f(box.end().x + 15, box.end().y + 15));
    // The mould's scale, the world-to-UV factor and the drawn stone width multiply, so a mould
    // grows on screen with the zoomed stone.
    EXPECT_NEAR(g.pixel_scale, 0.8 * lm::CraftBlueprintLibrary::world_to_uv() * view->current_stone_rect_in_view().size.x,
                1e-3);

    // Turned a quarter, the enclosing box swaps its sides.
    first->rotation = 1.5707963;
    const auto turned = view->shape_handle_positions(*first);
    // At a quarter turn the old top edge becomes the right one: with the top at -30 the right edge
    // lies at 30 and the handle at 45.
    EXPECT_NEAR(turned.at(StoneView::CRAFT_HANDLE_SCALE).x - g.center.x, -g.draw_rect.position.y + 15, 0.01f);

    // The second mould's drawing follows the first mould's handles.
    const DrawList& drawing = overlay_drawing();
    size_t last_handle = 0, second_mould = 0;
    // Both indices keep the last match, so the check asks for a transform pushed after the final
    // handle ring.
    for (size_t i = 0; i < drawing.commands().size(); ++i) {
        if (const auto* arc = std::get_if<DrawList::ArcCmd>(&drawing.commands()[i])) {
            if (arc->point_count == 36) last_handle = i;
        }
        if (std::holds_alternative<DrawList::PushTransformCmd>(drawing.commands()[i])) second_mould = i;
    }
    EXPECT_GT(second_mould, last_handle);
}

}  // namespace
