#include "render/scratch_mask_painter.h"

#include <cmath>
#include <numbers>

#include "engine/core/file_system.h"
#include "engine/core/numbers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/render_target.h"
#include "render/visual_hash.h"
#include "systems/runtime/game_config.h"

namespace lm {

namespace {

constexpr float TARGET_WIDTH = static_cast<float>(GameConfig::RENDER_MASK_WIDTH);
constexpr float TARGET_HEIGHT = static_cast<float>(GameConfig::RENDER_MASK_HEIGHT);
constexpr int64_t LATTICE_STEP = 4;

}  // namespace

ScratchMaskPainter::ScratchMaskPainter(std::string name) : eng::Node2D(std::move(name)) {}

void ScratchMaskPainter::_enter_tree() {
    eng::Node2D::_enter_tree();
    if (USE_TEXTURE_BRUSH && !_brush_texture && eng::FileSystem::resource_exists(BRUSH_TEXTURE_PATH)) {
        _brush_texture = eng::Texture::load(BRUSH_TEXTURE_PATH);
    }
    _request_render();
}

void ScratchMaskPainter::queue_stamp(eng::Vec2f uv, double radius, double alpha) {
    const double a = std::isfinite(alpha) ? eng::clampf(alpha, 0.0, 1.0) : 0.0;
    _pending.push_back(Stamp{uv, radius, a});
    _request_render();
}

void ScratchMaskPainter::reset() {
    _clear = true;
    _pending.clear();
    _request_render();
}

void ScratchMaskPainter::redraw_from_logic_mask(const std::vector<uint8_t>& opened_mask, int64_t mask_width,
                                                int64_t mask_height) {
    if (opened_mask.empty() || mask_width <= 0 || mask_height <= 0) return;
    _clear = true;
    _pending.clear();
    const double radius = 1.5 / static_cast<double>(mask_width) * 4.0;
    const uint64_t size = opened_mask.size();
    for (int64_t y = 0; y < mask_height; y += LATTICE_STEP) {
        const uint64_t row = static_cast<uint64_t>(y) * static_cast<uint64_t>(mask_width);
        if (row >= size) break;
        for (int64_t x = 0; x < mask_width; x += LATTICE_STEP) {
            const uint64_t index = row + static_cast<uint64_t>(x);
            if (index >= size) break;  // a short mask is closed past its end
            if (opened_mask[index] == 0) continue;
            const eng::Vec2f uv(static_cast<float>((static_cast<double>(x) + 0.5) / static_cast<double>(mask_width)),
                                static_cast<float>((static_cast<double>(y) + 0.5) / static_cast<double>(mask_height)));
            _pending.push_back(Stamp{uv, radius, 1.0});
        }
    }
    _request_render();
}

std::vector<ScratchMaskPainter::Disc> ScratchMaskPainter::rough_stamp_discs(eng::Vec2f center_px, float radius_px) {
    std::vector<Disc> discs;
    discs.reserve(BRISTLE_COUNT + 1);
    const double r = radius_px;
    discs.push_back(Disc{center_px.x, center_px.y, static_cast<float>(0.72 * r)});
    const double seed = center_px.x * 12.9898 + center_px.y * 78.233 + r * 3.171;
    for (int i = 0; i < BRISTLE_COUNT; ++i) {
        const double j = VisualHash::fract_sin(seed + i * 19.19);
        const double direction = static_cast<double>(i) / BRISTLE_COUNT * 2.0 * std::numbers::pi + (j - 0.5) * 0.22;
        const double distance = r * (0.26 + 0.36 * j);
        const double bristle = r * (0.22 + 0.18 * VisualHash::fract_sin(seed + i * 7.77));
        discs.push_back(Disc{static_cast<float>(center_px.x + std::cos(direction) * distance),
                             static_cast<float>(center_px.y + std::sin(direction) * distance),
                             static_cast<float>(bristle)});
    }
    return discs;
}

void ScratchMaskPainter::_draw(eng::Canvas& canvas) {
    // Everything is drawn in target pixels, wherever the painter sits.
    canvas.push_transform(get_global_transform().affine_inverse());
    if (_clear) {
        canvas.draw_rect(eng::Rect2f(eng::Vec2f(), eng::Vec2f(TARGET_WIDTH, TARGET_HEIGHT)), eng::Color(0, 0, 0, 1));
        _clear = false;
    }
    for (const Stamp& s : _pending) {
        const eng::Vec2f center(s.uv.x * TARGET_WIDTH, s.uv.y * TARGET_HEIGHT);
        const double scaled = std::isfinite(s.radius) ? s.radius * TARGET_WIDTH : 0.0;
        // Held to the target's diagonal so a wild radius cannot ask Cairo for a huge path.
        const float r = static_cast<float>(eng::clampf(scaled, 2.0, 2.0 * (TARGET_WIDTH + TARGET_HEIGHT)));
        const eng::Color colour(1, 1, 1, s.alpha);
        if (USE_TEXTURE_BRUSH && _brush_texture) {
            canvas.draw_texture_rect(_brush_texture, eng::Rect2f(center - eng::Vec2f(r, r), eng::Vec2f(2 * r, 2 * r)),
                                     colour);
            continue;
        }
        for (const Disc& d : rough_stamp_discs(center, r)) canvas.draw_circle(eng::Vec2f(d.x, d.y), d.radius, colour);
    }
    _pending.clear();
    canvas.pop_transform();
}

void ScratchMaskPainter::_request_render() {
    queue_redraw();
    if (eng::RenderTarget* target = _viewport()) target->request_update();
}

eng::RenderTarget* ScratchMaskPainter::_viewport() const {
    for (eng::Node* p = parent(); p; p = p->parent()) {
        if (auto* target = dynamic_cast<eng::RenderTarget*>(p)) return target;
        if (p->starts_own_canvas()) return nullptr;
    }
    return nullptr;
}

}  // namespace lm
