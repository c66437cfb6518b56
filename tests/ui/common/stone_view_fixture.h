// Shared pieces of the stone view tests: a view filling an 800 x 600 headless tree on a hand-driven clock,
// generated stones, moulds placed without evaluation, and draw-list readers.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "data/craft_shape_data.h"
#include "data/stone_data.h"
#include "engine/core/service_registry.h"
#include "engine/ui/box_container.h"
#include "engine/ui/draw_list.h"
#include "services/service_fixture.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/stone_generator.h"
#include "tests/engine/ui/ui_fixture.h"
#include "render/scratch_mask_painter.h"
#include "ui/common/stone_operation_overlay.h"
#include "ui/common/stone_view.h"

namespace stone_view_testing {

using eng::Color;
using eng::DrawList;
using eng::Rect2f;
using eng::Vec2f;
using lm::CraftShapeData;
using lm::StoneData;
using lm::StoneView;
using lm::ViewCameraState;
using ui_test::commands_of;

inline std::shared_ptr<StoneData> generated_stone(int64_t seed = 100) {
    return std::make_shared<StoneData>(lm::StoneGenerator::generate_stone(seed));
}

// Scratches the left part of the stone open, stamp by stamp as a brush would.
inline std::shared_ptr<StoneData> half_open_stone(int64_t seed = 100) {
    auto stone = generated_stone(seed);
    for (float v = 0.1f; v < 0.9f; v += 0.04f)
        for (float u = 0.1f; u < 0.5f; u += 0.04f) stone->stamp_scratch_detailed(Vec2f(u, v), 0.05, 16);
    return stone;
}

inline void expect_near(Vec2f actual, Vec2f expected) {
    EXPECT_NEAR(actual.x, expected.x, 1e-3f);
    EXPECT_NEAR(actual.y, expected.y, 1e-3f);
}

inline void expect_near(const Rect2f& actual, const Rect2f& expected) {
    expect_near(actual.position, expected.position);
    expect_near(actual.size, expected.size);
}

// A mould record placed directly on the stone (no evaluation).
inline CraftShapeData* place(StoneData& stone, int64_t id, int64_t blueprint, Vec2f uv, double scale, double rotation,
                      bool valid) {
    auto shape = std::make_unique<CraftShapeData>();
    shape->instance_id = id;
    shape->blueprint_id = blueprint;
    shape->position_uv = uv;
    shape->scale = scale;
    shape->rotation = rotation;
    shape->is_valid = valid;
    stone.craft_shapes.push_back(std::move(shape));
    return stone.craft_shapes.back().get();
}

class StoneViewTest : public ui_test::UiFixture {
protected:
    StoneViewTest() {
        lm::CraftBlueprintLibrary::reset_cache();
        view = add_root<StoneView>();
        view->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        frame();
    }
    ~StoneViewTest() override { lm::CraftBlueprintLibrary::reset_cache(); }

    const DrawList& overlay_drawing() {
        view->overlay_layer()->queue_redraw();
        return view->overlay_layer()->update_draw_list();
    }
    const DrawList& view_drawing() {
        view->queue_redraw();
        return view->update_draw_list();
    }
    // Puts the view, filling it, into a full-screen container that hears what the view leaves alone.
    eng::VBoxContainer* hold_view_in_container() {
        auto* holder = tree.root()->make_child<eng::VBoxContainer>();
        holder->set_anchors_and_offsets_preset(eng::LayoutPreset::FULL_RECT);
        view->reparent(holder);
        view->set_v_size_flags(eng::SIZE_EXPAND_FILL);
        frame();
        return holder;
    }

    StoneView* view = nullptr;
};

// A closed stone bound in scratch mode with the camera centred, a recording sound service, and a journal of
// the view's scratch signals ("scratched", "ended") between the sounds ("sfx:…").
class ScratchViewTest : public StoneViewTest {
protected:
    using Journal = lm::testing_services::Journal;

    ScratchViewTest() : sfx(journal), sfx_override(eng::ServiceRegistry::main(), lm::SfxService::SERVICE_NAME, sfx) {
        stone = generated_stone();
        view->set_stone(stone);
        view->offset_default_view_pan(Vec2f());
        view->scratched.connect([this](std::shared_ptr<StoneData>) { journal.push_back("scratched"); });
        view->scratch_ended.connect([this](std::shared_ptr<StoneData> s) {
            journal.push_back("ended");
            EXPECT_EQ(s, stone);
        });
        frame();
    }

    // The view fills the viewport from its origin, so view points are viewport points.
    Vec2f at(Vec2f uv) const { return view->uv_to_local(uv); }
    void drag_to(Vec2f uv) { move(at(uv), eng::MOUSE_MASK_LEFT); }
    int64_t count(const std::string& entry) const { return std::count(journal.begin(), journal.end(), entry); }
    size_t painted() const { return view->mask_painter()->pending_stamps().size(); }

    Journal journal;
    lm::testing_services::RecordingSfx sfx;
    eng::ServiceRegistry::Override sfx_override;
    std::shared_ptr<StoneData> stone;
};

}  // namespace stone_view_testing
