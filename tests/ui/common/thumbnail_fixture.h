// A headless scene for the thumbnail tests: its own scheduler and tree, generated stones and pieces cut
// from them, and every class-wide renderer cache emptied around each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "data/jewelry_data.h"
#include "data/stone_data.h"
#include "engine/core/file_system.h"
#include "engine/core/image.h"
#include "engine/core/scheduler.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/screen_renderer.h"
#include "render/jade_spawner.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/craft_blueprint_library.h"
#include "systems/runtime/jewelry_render_config.h"
#include "systems/runtime/stone_generator.h"
#include "ui/common/jewelry_thumbnail_view.h"
#include "ui/common/stone_thumbnail_view.h"

namespace thumbnail_testing {

inline void reset_renderer_caches() {
    lm::JewelryThumbnailView::clear_runtime_caches();
    lm::StoneThumbnailView::clear_runtime_caches();
    lm::JadeSpawner::clear_runtime_texture_cache();
    lm::StoneTextureFactory::clear_runtime_caches();
    lm::CraftBlueprintLibrary::reset_cache();
    lm::JewelryRenderConfig::reset_cache();
    eng::MaterialEvaluator::shared().clear();
}

class ThumbnailTest : public ::testing::Test {
protected:
    ThumbnailTest() : tree(scheduler) { tree.set_viewport_size(eng::Vec2f(800, 600)); }
    void SetUp() override { reset_renderer_caches(); }
    void TearDown() override {
        // The tree goes first, so nothing it holds outlives the caches' release.
        while (tree.root()->child_count() > 0) tree.root()->remove_child(tree.root()->child(0));
        reset_renderer_caches();
    }

    template <class View>
    View* add_view(eng::Vec2f position, eng::Vec2f size) {
        auto view = std::make_unique<View>();
        view->set_position(position);
        view->set_size(size);
        return tree.root()->add(std::move(view));
    }
    void frame() { tree.run_frame(); }
    eng::Image render() { return eng::ScreenRenderer::render_to_image(tree, eng::Color(0.95, 0.92, 0.86, 1)); }

    eng::Scheduler scheduler;
    eng::SceneTree tree;
};

// A generated stone, opened fully or not at all.
inline std::shared_ptr<lm::StoneData> stone(int64_t seed, bool opened) {
    auto s = std::make_shared<lm::StoneData>(lm::StoneGenerator::generate_stone(seed, 0));
    if (opened) s->force_open();
    return s;
}

// A piece cut from a fully opened generated stone at the stone's middle.
inline std::shared_ptr<lm::JewelryData> piece(int64_t blueprint_id, int64_t seed = 100, double rotation = 0.0,
                                              eng::Vec2f position = eng::Vec2f(0.5f, 0.5f)) {
    auto s = stone(seed, true);
    return std::make_shared<lm::JewelryData>(
        lm::JewelryData::create_from_stone(*s, blueprint_id, position, 0.8, rotation, 1, 1.0));
}

// Share of pixels in the rectangle that differ from the background by more than a little.
inline double painted_share(const eng::Image& image, int x0, int y0, int w, int h, eng::Rgba8 background) {
    int painted = 0, total = 0;
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            const eng::Rgba8 p = image.get_pixel(x, y);
            ++total;
            painted += std::abs(int(p.r) - background.r) + std::abs(int(p.g) - background.g) +
                           std::abs(int(p.b) - background.b) >
                       24;
        }
    }
    return total > 0 ? double(painted) / total : 0.0;
}

}  // namespace thumbnail_testing
