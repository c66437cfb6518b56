#include "ui/common/stone_view_layers.h"

#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/sprite2d.h"
#include "render/jade_spawner.h"
#include "render/scratch_mask_painter.h"
#include "render/stone_render_cache.h"
#include "render/stone_texture_factory.h"
#include "systems/runtime/game_config.h"

namespace lm {

namespace {

// What one frame spends shading the prepared jade at most (once past, the rest waits a frame).
constexpr int64_t SHADE_STEP_BUDGET_USEC = 3000;

struct Prepared {
    std::unique_ptr<eng::RenderTarget> mask;
    ScratchMaskPainter* painter = nullptr;
    std::unique_ptr<eng::RenderTarget> field;
    eng::Node2D* content = nullptr;
    std::weak_ptr<StoneData> stone;
    bool ready = false;
    eng::Vec2f shell_size;  // the device size the latest view drew its shell at
    // Bumped by every new preparation and by taking or dropping: a step of an older one stops.
    uint64_t generation = 0;
};

// Kept for the process's life and never destroyed at exit, when the caches its pictures use are gone.
Prepared& prepared() {
    static Prepared* kept = new Prepared();
    return *kept;
}

eng::Task<> prepare_steps(eng::Scheduler& scheduler, uint64_t generation) {
    Prepared& p = prepared();
    // The frame after the one that asked, which built a screen.
    co_await scheduler.next_frame();
    if (p.generation != generation) co_return;
    if (!p.mask) {
        p.mask = StoneViewLayers::make_mask_target();
        p.painter = p.mask->make_child<ScratchMaskPainter>();
    }
    if (!p.field) {
        p.field = StoneViewLayers::make_field_target();
        p.content = p.field->make_child<eng::Node2D>("JadeContent");
    }
    co_await scheduler.next_frame();
    std::shared_ptr<StoneData> stone = p.stone.lock();
    if (p.generation != generation || !stone) co_return;
    const int64_t start = eng::Clock::ticks_usec();
    const eng::Vec2f size(static_cast<float>(GameConfig::STONE_TEXTURE_WIDTH),
                          static_cast<float>(GameConfig::STONE_TEXTURE_HEIGHT));
    JadeSpawner::populate(stone.get(), p.content, size, StoneTextureFactory::variant_for_stone(stone.get()), true);
    stone.reset();
    size_t next = 0;
    int64_t budget = SHADE_STEP_BUDGET_USEC - (eng::Clock::ticks_usec() - start);
    while (!StoneViewLayers::shade_sprites(*p.content, next, budget)) {
        co_await scheduler.next_frame();
        if (p.generation != generation) co_return;
        budget = SHADE_STEP_BUDGET_USEC;
    }
    co_await scheduler.next_frame();
    if (p.generation != generation || p.stone.expired()) co_return;
    p.field->render_now();
    p.ready = true;
    // The shell's shading terms at the size the last view drew a shell, which the next one most likely
    // draws at too.
    const eng::Vec2f shell = p.shell_size;
    if (shell.x < 1.0f || shell.y < 1.0f) co_return;
    co_await scheduler.next_frame();
    stone = p.stone.lock();
    if (p.generation != generation || !stone) co_return;
    StoneRenderCache cache;
    cache.setup(*stone);
    eng::MaterialEvaluator::shared().shade(cache.material, cache.shell_variant, shell);
}

}  // namespace

std::unique_ptr<eng::RenderTarget> StoneViewLayers::make_mask_target() {
    return eng::RenderTarget::make_on_demand("ScratchMaskViewport", static_cast<int>(GameConfig::RENDER_MASK_WIDTH),
                                             static_cast<int>(GameConfig::RENDER_MASK_HEIGHT), false,
                                             eng::RenderTarget::ClearMode::NEVER);
}

std::unique_ptr<eng::RenderTarget> StoneViewLayers::make_field_target() {
    return eng::RenderTarget::make_on_demand("JadeFieldViewport", static_cast<int>(GameConfig::STONE_TEXTURE_WIDTH),
                                             static_cast<int>(GameConfig::STONE_TEXTURE_HEIGHT), true);
}

eng::Vec2f StoneViewLayers::drawn_size(const eng::Transform2D& transform, eng::Vec2f size) {
    return eng::Vec2f(transform.basis_xform(eng::Vec2f(size.x, 0.0f)).length(),
                      transform.basis_xform(eng::Vec2f(0.0f, size.y)).length());
}

bool StoneViewLayers::shade_sprites(eng::Node& content, size_t& next, int64_t budget_usec) {
    eng::MaterialEvaluator& evaluator = eng::MaterialEvaluator::shared();
    const int64_t start = eng::Clock::ticks_usec();
    const std::vector<eng::Node*> sprites = content.children();
    while (next < sprites.size() && eng::Clock::ticks_usec() - start < budget_usec) {
        auto* sprite = dynamic_cast<eng::Sprite2D*>(sprites[next++]);
        if (!sprite || !sprite->material() || !sprite->texture()) continue;
        evaluator.shade(sprite->material(), sprite->texture(),
                        drawn_size(sprite->get_global_transform(), sprite->texture().size()));
    }
    return next >= sprites.size();
}

void StoneViewLayers::prepare_for(const std::shared_ptr<StoneData>& stone) {
    Prepared& p = prepared();
    if (!stone || p.stone.lock() == stone) return;
    ++p.generation;
    p.stone = stone;
    p.ready = false;
    if (p.content) JadeSpawner::clear(p.content);
    eng::SceneTree* tree = eng::SceneTree::current();
    eng::Scheduler& scheduler = tree ? tree->scheduler() : eng::Scheduler::main();
    scheduler.spawn(prepare_steps(scheduler, p.generation));
}

std::optional<StoneViewLayers::Taken> StoneViewLayers::take() {
    Prepared& p = prepared();
    ++p.generation;
    const std::shared_ptr<StoneData> stone = p.stone.lock();
    const bool ready = p.ready && stone;
    p.stone.reset();
    p.ready = false;
    if (!p.mask || !p.field) return std::nullopt;
    Taken taken{std::move(p.mask), p.painter, std::move(p.field), p.content, ready ? stone : nullptr};
    p.painter = nullptr;
    p.content = nullptr;
    return taken;
}

void StoneViewLayers::remember_shell_size(eng::Vec2f size) { prepared().shell_size = size; }

bool StoneViewLayers::ready_for(const StoneData* stone) {
    const Prepared& p = prepared();
    return stone && p.ready && p.stone.lock().get() == stone && p.field;
}

void StoneViewLayers::drop() {
    Prepared& p = prepared();
    ++p.generation;
    p.stone.reset();
    p.ready = false;
    p.painter = nullptr;
    p.content = nullptr;
    p.mask.reset();
    p.field.reset();
}

}  // namespace lm
