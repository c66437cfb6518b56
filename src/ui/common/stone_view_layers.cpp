#include "ui/common/stone_view_layers.h"

#include <algorithm>
#include <coroutine>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/scheduler.h"
#include "engine/core/task.h"
#include "engine/ui/material_evaluator.h"
#include "engine/ui/scene_tree.h"
#include "engine/ui/sprite2d.h"
#include "render/jade_clip_mask.h"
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
    StoneViewLayers::Taken targets;  // the targets and their content nodes (the two stones unset)
    std::weak_ptr<StoneData> stone;
    bool laid_out = false;  // the content holds the stone's jade
    bool ready = false;     // and the field shows it rendered; else the field is clear
    int step = 0;           // the preparation's next step
    size_t next_sprite = 0; // the next laid-out sprite to shade
    eng::Vec2f shell_size;  // the device size the latest view drew its shell at
    // Bumped by every new preparation and by taking or dropping: a step of an older one stops.
    uint64_t generation = 0;
};

// Kept for the process's life and never destroyed at exit, when the caches its pictures use are gone.
Prepared& prepared() {
    static Prepared* kept = new Prepared();
    return *kept;
}

// Resumes the task among this frame's deferred calls, after those queued so far: a rebuild that the
// frame's input asked for (leaving the buy phase) takes the targets before the step would run.
class AfterQueuedCalls {
public:
    explicit AfterQueuedCalls(eng::Scheduler& scheduler) : _scheduler(&scheduler) {}
    bool await_ready() const noexcept { return !_scheduler->loop_running(); }
    template <class P>
    void await_suspend(std::coroutine_handle<P> handle) {
        _scheduler->call_deferred([handle, life = handle.promise().life_token()] {
            if (!life.expired()) handle.resume();
        });
    }
    void await_resume() const noexcept {}

private:
    eng::Scheduler* _scheduler;
};

// What the first frame of the scratch phase would do comes first, then what its next frame would: the
// shell's shading terms at the size the last view drew a shell (the next one most likely draws at it
// too), the targets with the field's clip, the jade laid out, shaded a third at a time, rendered. False
// once there is no more.
bool run_step(Prepared& p, const std::shared_ptr<StoneData>& stone) {
    switch (p.step++) {
        case 0:
            if (p.shell_size.x >= 1.0f && p.shell_size.y >= 1.0f) {
                StoneRenderCache cache;
                cache.setup(*stone);
                eng::MaterialEvaluator::shared().shade(cache.material, cache.shell_variant, p.shell_size);
                return true;
            }
            [[fallthrough]];
        case 1:
            p.step = 2;
            if (!p.targets.mask) {
                p.targets.mask = StoneViewLayers::make_mask_target();
                p.targets.painter = p.targets.mask->make_child<ScratchMaskPainter>();
            }
            if (!p.targets.field) {
                p.targets.field = StoneViewLayers::make_field_target();
                p.targets.content = p.targets.field->make_child<eng::Node2D>("JadeContent");
            }
            // The field's clip of the stone's shell, which its first shading reads.
            JadeClipMask::for_silhouette(StoneTextureFactory::variant_for_stone(stone.get()),
                                         StoneViewLayers::field_clip_margin());
            return true;
        case 2:
            JadeSpawner::populate(stone.get(), p.targets.content,
                                  eng::Vec2f(static_cast<float>(GameConfig::STONE_TEXTURE_WIDTH),
                                             static_cast<float>(GameConfig::STONE_TEXTURE_HEIGHT)),
                                  StoneTextureFactory::variant_for_stone(stone.get()), true);
            p.laid_out = true;
            p.next_sprite = 0;
            return true;
        case 3: {
            // A third of the sprites a frame at most, within the budget.
            const size_t count = p.targets.content->children().size();
            const size_t stop = std::min(count, p.next_sprite + (count + 2) / 3);
            if (!StoneViewLayers::shade_sprites(*p.targets.content, p.next_sprite, SHADE_STEP_BUDGET_USEC, stop)) p.step = 3;
            return true;
        }
        default:
            p.targets.field->render_now();
            p.ready = true;
            return false;
    }
}

// Stops any preparation running and forgets its stone; the targets stay.
void forget_stone(Prepared& p) {
    ++p.generation;
    p.stone.reset();
    p.ready = false;
    p.laid_out = false;
}

eng::Task<> prepare_steps(eng::Scheduler& scheduler, uint64_t generation) {
    Prepared& p = prepared();
    // From the frame after the one that asked, which built a screen: a step a frame.
    while (true) {
        co_await scheduler.next_frame();
        co_await AfterQueuedCalls(scheduler);
        const std::shared_ptr<StoneData> stone = p.stone.lock();
        if (p.generation != generation || !stone || !run_step(p, stone)) co_return;
    }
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

eng::Vec2f StoneViewLayers::field_clip_margin() {
    return eng::Vec2f(static_cast<float>(StoneTextureFactory::INNER_SHELL_RIM_WIDTH_PX / GameConfig::STONE_TEXTURE_WIDTH),
                      static_cast<float>(StoneTextureFactory::INNER_SHELL_RIM_WIDTH_PX / GameConfig::STONE_TEXTURE_HEIGHT));
}

eng::Vec2f StoneViewLayers::drawn_size(const eng::Transform2D& transform, eng::Vec2f size) {
    return eng::Vec2f(transform.basis_xform(eng::Vec2f(size.x, 0.0f)).length(),
                      transform.basis_xform(eng::Vec2f(0.0f, size.y)).length());
}

bool StoneViewLayers::shade_sprites(eng::Node& content, size_t& next, int64_t budget_usec, size_t end) {
    eng::MaterialEvaluator& evaluator = eng::MaterialEvaluator::shared();
    const int64_t start = eng::Clock::ticks_usec();
    const std::vector<eng::Node*> sprites = content.children();
    const size_t last = std::min(end, sprites.size());
    while (next < last && eng::Clock::ticks_usec() - start < budget_usec) {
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
    p.step = 0;
    p.laid_out = false;
    if (p.targets.content) JadeSpawner::clear(p.targets.content);
    // The field of a stone no longer wanted is cleared, so a view never shows it.
    if (p.ready && p.targets.field) p.targets.field->render_now();
    p.ready = false;
    eng::SceneTree* tree = eng::SceneTree::current();
    eng::Scheduler& scheduler = tree ? tree->scheduler() : eng::Scheduler::main();
    scheduler.spawn(prepare_steps(scheduler, p.generation));
}

std::optional<StoneViewLayers::Taken> StoneViewLayers::take() {
    Prepared& p = prepared();
    const std::shared_ptr<StoneData> stone = p.stone.lock();
    const bool ready = p.ready && stone;
    const bool laid_out = p.laid_out && stone;
    forget_stone(p);
    if (!p.targets.mask || !p.targets.field) return std::nullopt;
    Taken taken = std::exchange(p.targets, Taken());
    taken.jade_of = ready ? stone : nullptr;
    taken.laid_out_for = laid_out ? stone : nullptr;
    return taken;
}

void StoneViewLayers::remember_shell_size(eng::Vec2f size) { prepared().shell_size = size; }

StoneViewLayers::Stage StoneViewLayers::stage_for(const StoneData* stone) {
    const Prepared& p = prepared();
    if (!stone || p.stone.lock().get() != stone || !p.targets.mask || !p.targets.field) return Stage::NONE;
    if (p.ready) return Stage::READY;
    return p.laid_out ? Stage::JADE_LAID_OUT : Stage::TARGETS_MADE;
}

void StoneViewLayers::drop() {
    Prepared& p = prepared();
    forget_stone(p);
    p.targets = Taken();
}

}  // namespace lm
